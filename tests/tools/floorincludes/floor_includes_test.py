#!/usr/bin/env python3
"""Runs tools/floor-includes.py over small trees and checks its verdict.

    python3 floor_includes_test.py PATH/TO/floor-includes.py
"""

import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support", "checker"))
from checker_tree import run_checker, write_tree  # noqa: E402

CHECKER = None

FLOORS = """# floors
ui game/UI/*.cpp
stores game/Player/*.cpp
stores game/Game/GameData.cpp
stores game/Game/SocialPages.cpp
pages game/UI/UIPages/*.cpp
shell game/Game/*.cpp
"""

# (what the case shows, {file: text}, allowed lines, exit code, places reported)
CASES = [
    ("a store including a page and the shell",
     {"game/Player/PlayerData.cpp": '#include "PlayerData.h"\n#include "ShopUIImp.h"\n  #  include "Game.h"\n',
      "game/Player/PlayerData.h": "", "game/UI/UIPages/ShopUIImp.h": "", "game/Game/Game.h": ""},
     "", 1, ["game/Player/PlayerData.cpp:2: a file of the stores includes ShopUIImp.h of the pages",
             "game/Player/PlayerData.cpp:3: a file of the stores includes Game.h of the shell"]),
    ("a store including the page framework, a header without a source",
     {"game/Game/GameData.h": '#include "PanelCenter.h"\n', "game/UI/PanelCenter.h": ""},
     "", 1, ["game/Game/GameData.h:1: a file of the stores includes PanelCenter.h of the pages' framework"]),
    ("a page including the shell, in a header of the page's name",
     {"game/UI/UIPages/ShopUIImp.h": '#include "LumoraLoader.h"\n', "game/Game/LumoraLoader.h": ""},
     "", 1, ["game/UI/UIPages/ShopUIImp.h:1: a file of the pages includes LumoraLoader.h of the shell"]),
    ("includes going down or level, and headers of no floor",
     {"game/Game/Game.cpp": '#include "ShopUIImp.h"\n#include "PlayerData.h"\n#include "World.h"\n',
      "game/UI/UIPages/ShopUIImp.cpp": '#include "PlayerData.h"\n#include "PanelCenter.h"\n#include <Game.h>\n',
      "game/Player/PlayerData.cpp": '#include "SocialPages.h"\n#include "NPGUIWindow.h"\n// #include "Game.h" is not here\n',
      "game/Game/World.h": "", "game/Game/Game.h": "", "game/UI/UIPages/ShopUIImp.h": "",
      "game/Player/PlayerData.h": "", "game/UI/PanelCenter.h": "", "engine/NPGUIWindow.h": "",
      "game/Game/SocialPages.h": ""},
     "", 0, []),
    ("a pattern's star stays in its folder: a deeper store is no page",
     {"game/UI/UIPages/Design/ShopDesign.h": "", "game/Player/PlayerData.cpp": '#include "ShopDesign.h"\n'},
     "", 0, []),
    ("an allowed include passes",
     {"game/UI/UIPages/ShopUIImp.cpp": '#include "Game.h"\n', "game/Game/Game.h": ""},
     "# why\ngame/UI/UIPages/ShopUIImp.cpp Game.h\n", 0, []),
    ("an allowed line no longer needed fails",
     {"game/UI/UIPages/ShopUIImp.cpp": '#include "PlayerData.h"\n', "game/Player/PlayerData.h": ""},
     "game/UI/UIPages/ShopUIImp.cpp Game.h\n", 1,
     ["game/UI/UIPages/ShopUIImp.cpp Game.h is no longer needed"]),
]


class FloorIncludesTest(unittest.TestCase):
    def test_cases(self):
        for what, files, allowed, code, places in CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as root:
                tree = dict(files)
                tree["game/floors.txt"] = FLOORS
                if allowed:
                    tree["tools/floor-includes.allowed"] = allowed
                write_tree(root, tree)
                run = run_checker(CHECKER, root)
                self.assertEqual(run.returncode, code, run.stdout + run.stderr)
                for place in places:
                    self.assertIn(place, run.stdout)
                reported = [line for line in run.stdout.splitlines() if line.startswith(("game/", "tools/"))]
                self.assertEqual(len(reported), len(places), run.stdout)

    def test_bad_floor_line_is_an_error(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, {"game/floors.txt": "basement game/*.cpp\n", "game/A.cpp": ""})
            run = run_checker(CHECKER, root)
            self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
            self.assertIn("game/floors.txt:1", run.stdout)


if __name__ == "__main__":
    CHECKER = sys.argv.pop(1)
    unittest.main()
