#!/usr/bin/env python3
"""Runs tools/test-only-code.py over small trees and checks its verdict.

    python3 test_only_code_test.py PATH/TO/test-only-code.py
"""

import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support", "checker"))
from checker_tree import run_checker, write_tree  # noqa: E402

CHECKER = None

EVENTS = """// Category 6 (Vezaz::EVENT_CATEGORY_GAME): the game's.
#define LUMORA_GAME_EVENT_TABLE(X) \\
    X(17, COMBO_FULL)              \\
    X(51, SCORE_CHANGED)
// Category 9 (Vezaz::EVENT_CATEGORY_PAGE): the pages'.
#define LUMORA_PAGE_EVENT_TABLE(X) \\
    X(8, PAGE_FAILED)
"""

USED = """namespace Lumora {
void Board::Full() { Vezaz::Event e(6, EVENT_COMBO_FULL); visuals->OnEvent(&e); }
void Visual::OnEvent(Vezaz::Event* e) { if (e->type == EVENT_COMBO_FULL) Burst(); }
void Rules::Score() { SendToSelf(EVENT_SCORE_CHANGED); }
void Hud::OnEvent(Vezaz::Event* e) { switch (e->type) { case EVENT_SCORE_CHANGED: Pulse(); break; } }
void Menu::OnEvent(Vezaz::Event* e) { switch (e->type) { case EVENT_PAGE_FAILED: Keep(); break; } }
void Store::Fail() { Vezaz::Event e(9, EVENT_PAGE_FAILED, &r); gui->OnEvent(&e); }
}
"""

# Calls of every function of the trees below.
CALLS = ("int main() { Board b; b.Full(); Rules r; r.Score(); r.Send(1); Store s; s.Fail(); Page p; p.Reopen(); "
         "Visual v; v.OnEvent(nullptr); }\n")

# (what the case shows, {file: text}, findings expected (file:line: start))
CASES = [
    ("every function called and every event posted and handled",
     {"game/Common/GameEvents.h": EVENTS, "game/Game/Board.cpp": USED,
      "game/Game/Hud.h": "class Hud { void Pulse() { label->Play(); } void Keep(); void Burst(); };\n",
      "game/Game/Use.cpp": "void Visual::Burst() { }\nvoid Menu::Keep() { }\nvoid Rules::Go() { Score(); Full(); Fail(); }\n"
                           "int main() { Rules r; r.Go(); }\n"},
     []),
    ("a setter of a hook only a test calls, a forwarder nothing calls",
     {"game/Common/Helper.cpp": ("void SetUrlQueries(std::function<int()> q)\n{\n    s_Query = std::move(q);\n}\n"
                                 "void Ui::ShowStar()\n{\n    if (m_pPage != nullptr)\n        m_pPage->ShowStar();\n}\n"),
      "game/UI/Page.h": "class Page {\npublic:\n    void ShowStar() { label->Play(); }\n};\n",
      "tests/game/HelperTest.cpp": "TEST(Url, Sizes) { SetUrlQueries([] { return 1; }); }\n"},
     ["game/Common/Helper.cpp:1: SetUrlQueries is called only by tests (tests/game/HelperTest.cpp:1)",
      "game/Common/Helper.cpp:5: Ui::ShowStar is called by nothing",
      "game/UI/Page.h:3: ShowStar is called by nothing"]),
    ("a call from another program, a pointer, a macro's pasted name and a const observer",
     {"game/Game/Rules.cpp": ("void Rules::Later() { }\nvoid Rules::Go() { Schedule(&Rules::Later); }\n"
                              "void Rules::Served() { }\nvoid Ui::OnEventClick(Args& a) { }\n"
                              "int Rules::Count() const { return n; }\n"
                              "bool Check(int k) { return k > 0; }\n"
                              "int Weigh(int k) { return k; }\n"
                              "bool Rules::Ready() { return ready && Check(1) && n * Weigh(2) > 0; }\n"),
      "server/Main.cpp": "int main() { Rules r; r.Served(); r.Go(); r.Ready(); }\n",
      "engine/Control.cpp": "#define HOOK(name) void Dispatch() { OnEvent##name(args); }\n"},
     []),
    ("an event posted that only a test handles, and one handled that nothing posts",
     {"game/Common/GameEvents.h": EVENTS,
      "game/Game/Board.cpp": USED.replace("case EVENT_SCORE_CHANGED:", "case 99:").replace(
          "Vezaz::Event e(9, EVENT_PAGE_FAILED, &r);", "Vezaz::Event e(9, EVENT_OTHER, &r);"),
      "tests/game/RulesTest.cpp": "void Spy::OnEvent(Event* e) { if (e->type == Lumora::EVENT_SCORE_CHANGED) ++n; }\n",
      "game/Game/Use.cpp": CALLS},
     ["game/Game/Board.cpp:4: event (6, 51) EVENT_SCORE_CHANGED is posted and only tests handle it "
      "(tests/game/RulesTest.cpp:1)",
      "game/Game/Board.cpp:6: event (9, 8) EVENT_PAGE_FAILED is handled and nothing posts it"]),
    ("event numbers of their own",
     {"game/Game/Visual.cpp": ("constexpr int kEventComboFull = 17;\n"
                               "void Visual::OnEvent(Vezaz::Event* e) { if (e->type == kEventComboFull) return; }\n"
                               "void Page::Reopen() { Vezaz::Event event(Vezaz::EVENT_CATEGORY_PAGE, 14, nullptr); }\n"
                               "void Rules::Send(int type) { Vezaz::Event event(Vezaz::EVENT_CATEGORY_GAME, type); }\n"),
      "game/Game/Use.cpp": CALLS},
     ["game/Game/Visual.cpp:2: event type compared with kEventComboFull",
      "game/Game/Visual.cpp:3: event made with the number 14"]),
]


class TestOnlyCodeTest(unittest.TestCase):
    def test_cases(self):
        for what, files, places in CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as root:
                write_tree(root, files)
                result = run_checker(CHECKER, root)
                self.assertEqual(result.returncode, 1 if places else 0, result.stdout + result.stderr)
                for place in places:
                    self.assertIn(place, result.stdout)
                reported = [line for line in result.stdout.splitlines() if not line.startswith("test-only-code:")]
                self.assertEqual(len(reported), len(places), result.stdout)

    def test_allowed_findings_pass_and_a_stale_line_fails(self):
        files = {"game/Common/Helper.cpp": "void ResetStatics() { s = 0; }\n",
                 "tests/game/HelperTest.cpp": "TEST(H, A) { ResetStatics(); }\n"}
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, files)
            self.assertEqual(run_checker(CHECKER, root).returncode, 1)
            write_tree(root, {"tools/test-only-code.allowed":
                              "# reasons\ngame/Common/Helper.cpp ResetStatics tests build the game twice\n"})
            result = run_checker(CHECKER, root)
            self.assertEqual(result.returncode, 0, result.stdout)
            write_tree(root, {"tools/test-only-code.allowed":
                              "game/Common/Helper.cpp ResetStatics tests build the game twice\n"
                              "game/Common/Gone.cpp Gone no longer there\n"})
            result = run_checker(CHECKER, root)
            self.assertEqual(result.returncode, 1, result.stdout)
            self.assertIn("tools/test-only-code.allowed:2: game/Common/Gone.cpp Gone is allowed but found nowhere",
                          result.stdout)


if __name__ == "__main__":
    CHECKER = sys.argv.pop(1)
    unittest.main()
