#!/usr/bin/env python3
"""Runs tools/port-rows.py over small trees and checks its verdict.

    python3 port_rows_test.py PATH/TO/port-rows.py
"""

import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support", "checker"))
from checker_tree import run_checker, write_tree  # noqa: E402

CHECKER = None

PORT = """#pragma once
#include "InstalledPort.h"
namespace Lumora {
class QuietDice;
// A comment that names class Fake : public InstalledPort<Fake, QuietFake>.
class Dice : public InstalledPort<Dice, QuietDice>
{
public:
    virtual ~Dice() = default;
    virtual int Roll(int sides) = 0;
    virtual bool IsLoaded() const = 0;
};
class QuietDice final : public Dice
{
public:
    int Roll(int) override { return 1; }
    bool IsLoaded() const override { return false; }
};
}
"""

TABLE = """#include "GamePorts.h"
// Answered<Fake, GameFake>("Fake") in a comment is no row.
const std::vector<Row>& GamePorts::Order()
{
    static const std::vector<Row> order = {
        Answered<StoreQueries, GameStoreQueries>("StoreQueries"),
        %s
    };
    return order;
}
"""

STORE = """class QuietStoreQueries;
class StoreQueries : public InstalledPort<StoreQueries, QuietStoreQueries>
{
public:
    virtual ~StoreQueries() = default;
    virtual bool ServerTime(long& seconds) const = 0;
};
"""

# (what the case shows, {file: text}, places expected in the findings)
CASES = [
    ("every port with its row",
     {"game/Common/Dice.h": PORT, "game/Common/StoreQueries.h": STORE,
      "game/Game/GamePorts.cpp": TABLE % 'Answered<Dice, GameDice>("Dice"),'},
     []),
    ("a port left out of the table",
     {"game/Common/Dice.h": PORT, "game/Common/StoreQueries.h": STORE, "game/Game/GamePorts.cpp": TABLE % ""},
     ["game/Common/Dice.h:6: port Dice has no row"]),
    ("an operation with a default, one spread over lines, a nested type",
     {"game/Common/Dice.h": PORT.replace("virtual bool IsLoaded() const = 0;",
                                         "struct Face { int n; };\n    virtual bool IsLoaded() const { return false; }\n"
                                         "    virtual int Sum(int a,\n                    int b) = 0;"),
      "game/Common/StoreQueries.h": STORE,
      "game/Game/GamePorts.cpp": TABLE % 'Answered<Dice, GameDice>("Dice"),'},
     ["game/Common/Dice.h:12: port Dice: operation with a default, not pure: virtual bool IsLoaded() const"]),
    ("a row of no port, a row twice and a row misnamed",
     {"game/Common/Dice.h": PORT, "game/Common/StoreQueries.h": STORE,
      "game/Game/GamePorts.cpp": TABLE % ('Answered<Dice, GameDice>("Die"),\n        Answered<Dice, GameDice>("Dice"),'
                                          '\n        Answered<Coin, GameCoin>("Coin"),')},
     ["game/Game/GamePorts.cpp:7: row of Dice named \"Die\"", "game/Game/GamePorts.cpp:8: port Dice has a second row",
      "game/Game/GamePorts.cpp:9: row of Coin, which is no port"]),
    ("a test's double of a port is no port",
     {"game/Common/Dice.h": PORT, "game/Common/StoreQueries.h": STORE,
      "game/Game/GamePorts.cpp": TABLE % 'Answered<Dice, GameDice>("Dice"),',
      "tests/game/DiceTest.cpp": "class Loaded : public InstalledPort<Loaded, QuietLoaded> { virtual int Roll() { return 6; } };"},
     []),
]


class PortRowsTest(unittest.TestCase):
    def test_cases(self):
        for what, files, places in CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as root:
                write_tree(root, files)
                run = run_checker(CHECKER, root)
                self.assertEqual(run.returncode, 1 if places else 0, run.stdout + run.stderr)
                for place in places:
                    self.assertIn(place, run.stdout)
                reported = [line for line in run.stdout.splitlines() if not line.startswith("port-rows:")]
                self.assertEqual(len(reported), len(places), run.stdout)


if __name__ == "__main__":
    CHECKER = sys.argv.pop(1)
    unittest.main()
