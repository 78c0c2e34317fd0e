#!/usr/bin/env python3
"""Runs tools/probe-anchors.py over small trees and checks its verdict.

    python3 probe_anchors_test.py PATH/TO/probe-anchors.py
"""

import os
import sys
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support", "checker"))
from checker_tree import check_places, check_whole_tree  # noqa: E402

CHECKER = None

STEPS = "tools/e2e-steps/20-game.txt"
WALK = "tools/e2e.sh"

# (what the case shows, {file: text}, places reported (file:line))
CASES = [
    ("a step's number left open: 3 is met by 39",
     {STEPS: "# a comment: text CountPB_Label 3\n"
             "last|none|text CountPB_Label 3|CountPB_Label:text|1\n"
             "result|score|page 10|Score_Label:text|1\n"},
     [STEPS + ":2", STEPS + ":3"]),
    ("numbers closed by $, a space, \\b or a text after them, and classes of digits",
     {STEPS: "last|now|text CountPB_Label 3$|CountPB_Label:text|1\n"
             "login|none|control MivoLogin2_Button 370\\b|x|1\n"
             "mail|none|box You got 1 heart|x|1\n"
             "update|none|text Rate_Label [1-9][0-9]\\?%|x|1\n"
             "guest|none|text Content1_Label Your guest game scored [1-9]|x|1\n"
             "count|none|text CountPB_Label 5[0-9]$|x|1\n"},
     []),
    ("each of a step's several lines",
     {STEPS: "banner|now|text Achieve1_Label Best score && control Achieve1_Label 316 52|x|1\n"
             "banner2|now|text Achieve1_Label 10000 && control Achieve1_Label 316 52 616 82 text$|x|1\n"},
     [STEPS + ":1", STEPS + ":2"]),
    ("a script's own probes: grep and awk patterns from a line's start, and waits",
     {WALK: 'grep -q "^probe: kills $start" "$log"\n'
            "awk '/^probe: frames 30/ { n++ }' \"$log\"\n"
            'wait_for "$log" "page 24" || fail\n'
            "grep -qx 'probe: page 24' \"$log\"   # a whole line: closed\n"
            'grep -q "^probe: gone bomb $x $y\\$" "$log"\n'
            "awk 'NR > m && /^probe: control [A-Za-z]*Over_PictureText / { found = 1 }' \"$log\"\n"
            'wait_step "$name" "$log" "$line" "$seconds"   # the step\'s own line, checked in its file\n'
            "grep -q '^probe: screen Splash$\\|^probe: page 10' \"$log\"\n"},
     [WALK + ":1", WALK + ":2", WALK + ":3", WALK + ":8"]),
]


class ProbeAnchorsTest(unittest.TestCase):
    def test_cases(self):
        check_places(self, CHECKER, CASES, "tools/")

    def test_the_walks_of_the_tree_pass(self):
        check_whole_tree(self, CHECKER)


if __name__ == "__main__":
    CHECKER = sys.argv.pop(1)
    unittest.main()
