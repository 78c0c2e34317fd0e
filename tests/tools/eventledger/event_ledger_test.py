#!/usr/bin/env python3
"""Runs tools/event-ledger.py over small event tables and walk logs and
checks its verdict.

    python3 event_ledger_test.py PATH/TO/event-ledger.py
"""

import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = None

TABLES = """// Category 6 (Vezaz::EVENT_CATEGORY_GAME): the game's.
#define LUMORA_GAME_EVENT_TABLE(X) \\
    X(17, COMBO_FULL)              \\
    X(51, SCORE_CHANGED)
// Category 9 (Vezaz::EVENT_CATEGORY_PAGE): the pages'.
#define LUMORA_PAGE_EVENT_TABLE(X) \\
    X(8, PAGE_FAILED)
"""

ALL = ["probe: event posted 6 17 COMBO_FULL", "probe: event heard 6 17 COMBO_FULL",
       "probe: event posted 6 51 SCORE_CHANGED", "probe: event heard 6 51 SCORE_CHANGED",
       "probe: event posted 9 8 PAGE_FAILED", "probe: event heard 9 8 PAGE_FAILED"]

# (what the case shows, [log lines of run 1, of run 2], allowed list,
#  findings expected)
CASES = [
    ("every event made and heard, over two runs", [ALL[:2] + ["probe: screen Splash"], ALL[2:]], "", []),
    ("an event made and never heard, one never made",
     [[ALL[0], ALL[2], ALL[3]]], "",
     ["game/Common/GameEvents.h:3: event (6, 17) COMBO_FULL was made in the walk and no receiver acted on it",
      "game/Common/GameEvents.h:7: event (9, 8) PAGE_FAILED was never made in the walk"]),
    ("both let through with their reasons",
     [[ALL[0], ALL[2], ALL[3]]],
     "# why\nunheard 6 17 the board has no bursts yet\nunposted 9 8 the walk's server never fails a page\n", []),
    ("an allowed line the walk contradicts, and one of the wrong kind",
     [ALL[:4]], "unheard 6 17 no bursts\nunheard 9 8 no failure\n",
     ["tools/event-ledger.allowed:1: event (6, 17) COMBO_FULL is allowed unheard, but the walk made it and heard it",
      "tools/event-ledger.allowed:2: event (9, 8) PAGE_FAILED is allowed unheard, but it is unposted",
      "game/Common/GameEvents.h:7: event (9, 8) PAGE_FAILED was never made in the walk"]),
    ("a walk whose logs tell no event checks nothing", [["probe: screen Splash"]], "",
     ["no event line"]),
]


def write(root, rel, text):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


class EventLedgerTest(unittest.TestCase):
    def test_cases(self):
        for what, runs, allowed, places in CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as root:
                write(root, "game/Common/GameEvents.h", TABLES)
                if allowed:
                    write(root, "tools/event-ledger.allowed", allowed)
                logs = []
                for n, lines in enumerate(runs, 1):
                    write(root, "e2e/run%d.log" % n, "\n".join(lines) + "\n")
                    logs.append(os.path.join(root, "e2e/run%d.log" % n))
                env = dict(os.environ, LUMORA_EVENT_LEDGER_ROOT=root)
                run = subprocess.run([sys.executable, CHECKER] + logs, capture_output=True, text=True, env=env)
                self.assertEqual(run.returncode, 1 if places else 0, run.stdout + run.stderr)
                for place in places:
                    self.assertIn(place, run.stdout)
                reported = [line for line in run.stdout.splitlines() if not line.startswith("event-ledger: an event")
                            and not line.startswith("event-ledger: every")]
                self.assertEqual(len(reported), len(places), run.stdout)


if __name__ == "__main__":
    CHECKER = sys.argv.pop(1)
    unittest.main()
