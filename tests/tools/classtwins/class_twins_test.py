#!/usr/bin/env python3
"""Runs tools/class-twins.py over small trees and checks its verdict.

    python3 class_twins_test.py PATH/TO/class-twins.py
"""

import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support", "checker"))
from checker_tree import run_checker, write_tree  # noqa: E402

CHECKER = None

# (what the case shows, {file: text}, twins expected (names), files named)
CASES = [
    ("a test double named like a game class",
     {"game/UI/PanelCenter.h": "namespace Lumora { class PanelCenter { int a; }; }",
      "tests/game/UI/FakeTest.cpp": "namespace { class PanelCenter : public Base { }; }"},
     ["PanelCenter"], ["game/UI/PanelCenter.h", "tests/game/UI/FakeTest.cpp"]),
    ("one name in two namespaces of the game",
     {"game/Protocol/Messages.h": "namespace CSProto {\nstruct ItemInfo\n{\n int16_t n;\n};\n}",
      "game/Game/Data/ItemData.h": "namespace Lumora { struct ItemInfo final { }; }"},
     ["ItemInfo"], ["game/Protocol/Messages.h:2", "game/Game/Data/ItemData.h:1"]),
    ("a template and a class, the local server's twin",
     {"engine/src/Pool.h": "template <class T, typename U = int> class Pool : public Base<T> { };",
      "server/Loop/Pool.h": "namespace gs { namespace detail { class alignas(8) Pool { }; } }"},
     ["Pool"], ["engine/src/Pool.h", "server/Loop/Pool.h"]),
    ("a stand-in left beside the real page",
     {"game/Game/StandIns/ShopUI.h": "namespace Lumora { struct [[nodiscard]] ShopUI { }; }",
      "game/UI/UIPages/ShopUI.h": "namespace Lumora::Pages { class ShopUI { void F() { struct X { }; } }; }"},
     ["ShopUI"], ["game/Game/StandIns/ShopUI.h", "game/UI/UIPages/ShopUI.h"]),
    ("nested helpers with common names",
     {"game/A.h": "class A { struct Impl { }; class State { }; };",
      "sdk/B.h": "namespace s { class B { struct Impl { }; struct State { }; }; }"},
     [], []),
    ("file-local helpers of two sources, and twins among tests only",
     {"game/A.cpp": "namespace { struct Entry { }; }",
      "sdk/B.cpp": "namespace { struct Entry { int x; }; }",
      "tests/a/ATest.cpp": "namespace { struct Recorder { }; }",
      "tests/b/BTest.cpp": "struct Recorder { };"},
     [], []),
    ("declarations, specialisations, enums, variables and functions",
     {"game/Foo.h": "namespace L { class Foo { }; }",
      "game/Use.h": ("namespace L { class Foo; }\n"
                     "template <> struct std::hash<Foo> { };\n"
                     "namespace std { template <> struct hash<L::Foo> { }; }\n"
                     "enum class Foo2 { A };\n"
                     "struct Foo foo = { };\n"
                     "struct Foo Make() { return {}; }\n"
                     "class L::Foo::Inner { };\n"
                     "template <class Foo> void F() { }\n"),
      "tests/Enum.h": "enum class Foo { A, B };\nenum struct Foo3 { A };\n"},
     [], []),
    ("braces and class words in comments, strings and macros",
     {"game/Foo.h": "class Foo { };",
      "tests/FooTest.cpp": ('// class Foo { };\n/* struct Foo { } */\n'
                            'const char* a = "class Foo {"; const char* b = R"x(}} struct Foo { )x";\n'
                            '#define MAKE struct Foo { \\\n };\n'
                            "char c = '{';\n"
                            "namespace { void F() { } }\n")},
     [], []),
]


class ClassTwinsTest(unittest.TestCase):
    def test_cases(self):
        for what, files, names, places in CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as root:
                write_tree(root, files)
                run = run_checker(CHECKER, root)
                self.assertEqual(run.returncode, 1 if names else 0, run.stdout + run.stderr)
                for name in names:
                    self.assertIn(f"`{name}`", run.stdout)
                for place in places:
                    self.assertIn(place, run.stdout)
                reported = [line for line in run.stdout.splitlines() if "has a twin" in line]
                self.assertEqual(len(reported), len(names), run.stdout)

    def test_unreadable_file_is_an_error(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, {"game/A.h": "class A { };"})
            os.symlink("missing.h", os.path.join(root, "game", "B.h"))
            run = run_checker(CHECKER, root)
            self.assertEqual(run.returncode, 2, run.stdout + run.stderr)
            self.assertIn("game/B.h", run.stderr)


if __name__ == "__main__":
    CHECKER = sys.argv.pop(1)
    unittest.main()
