#!/usr/bin/env python3
"""Checks tools/mutants.py: the mutants it makes of lines, the lines it
takes from a diff, how it spreads its picks, and whole runs over a small
CMake project made by the test (killed and surviving mutants, a mutant that
does not compile, files restored however the run ends).

    python3 mutants_test.py PATH/TO/mutants.py
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import types
import unittest

sys.dont_write_bytecode = True
TOOL = None
mutants = None


def load(path):
    module = types.ModuleType("mutants_tool")
    module.__file__ = path
    with open(path, encoding="utf-8") as f:
        exec(compile(f.read(), path, "exec"), module.__dict__)
    return module


def made(text, line=None):
    """The mutated lines the tool makes of a text (of one line of it)."""
    lines = None if line is None else {line}
    return [m.new.strip() for m in mutants.mutants_of_text("a.cpp", text, lines)]


# (what the case shows, line of code, mutated lines that must be among those made)
MADE = [
    ("a bound shifted by one and flipped",
     "    if (count < limit)",
     ["if (count <= limit)", "if (count >= limit)"]),
    ("an equality flipped, the condition forced either way",
     "    if (a == b)",
     ["if (a != b)", "if (true)", "if (false)"]),
    ("and/or swapped, each operand forced to the truth that keeps the other deciding",
     "    if (ready && count > 0)",
     ["if (ready || count > 0)", "if (true && count > 0)", "if (ready && true)"]),
    ("an operand of an or forced false",
     "    if (a || b)",
     ["if (false || b)", "if (a || false)"]),
    ("a call statement dropped",
     "    headUp->SetScore(m_iScore);",
     [";"]),
    ("an assignment and a compound assignment dropped",
     "    bytes += Blocks(*d) * 2;",
     [";", "bytes += Blocks(*d) * 3;", "bytes += Blocks(*d) * 1;"]),
    ("a returned truth changed",
     "    return true;",
     ["return false;"]),
    ("a returned comparison negated",
     "    return a != b;",
     ["return !(a != b);", "return a == b;"]),
    ("a returned value replaced by an empty one",
     "    return outcome;",
     ["return {};"]),
    ("an assigned constant changed, hexadecimal kept",
     "    const uint32_t kMask = 0x0F;",
     ["const uint32_t kMask = 0x10;", "const uint32_t kMask = 0x0E;"]),
    ("zero becomes one, a float keeps its suffix",
     "    float x = 0.5f; int n = 0;",
     ["float x = 1.5f; int n = 0;", "float x = 0.5f; int n = 1;"]),
    ("a min or max reduced to one side",
     "    SetGuestScore(std::max(final, running));",
     ["SetGuestScore(final);", "SetGuestScore(running);"]),
    ("neighbouring arguments swapped",
     "    Move(from, to, 3);",
     ["Move(to, from, 3);", "Move(from, 3, to);"]),
    ("a choice's condition and its operands forced",
     "    return page != nullptr && page->m_bVisible ? page : nullptr;",
     ["return page != nullptr && true ? page : nullptr;", "return true && page->m_bVisible ? page : nullptr;",
      "return false ? page : nullptr;"]),
    ("a loop condition forced false, never true",
     "    while (left > 0)",
     ["while (false)"]),
    ("the bound of a min moved by one either way, a name bracketed where it must be",
     "    n = std::min(count, m_settings.limit);",
     ["n = std::min(count, m_settings.limit + 1);", "n = std::min(count, m_settings.limit - 1);"]),
    ("both bounds of a clamp moved",
     "    n = std::clamp(v, low, high - gap);",
     ["n = std::clamp(v, low + 1, high - gap);", "n = std::clamp(v, low, (high - gap) - 1);"]),
    ("a truth given as an argument or a field flipped",
     "    Set({kStore, true}, false);",
     ["Set({kStore, false}, false);", "Set({kStore, true}, true);"]),
    ("neighbouring fields of an initialiser swapped",
     "    Timer due{when, id};",
     ["Timer due{id, when};"]),
]

# (what the case shows, text, 1-based line that must get no mutant)
LEFT_ALONE = [
    ("a comment", "    // if (a < b) return 1;\n", 1),
    ("a block comment over lines", "/* first\n   if (a == b) return 2;\n*/\n", 2),
    ("a string's contents", '    Print("a < b && c == 1");\n', None),
    ("a preprocessor line and its continuation", "#define MAX(a, b) \\\n    ((a) < (b) ? (b) : (a))\n", 2),
    ("template brackets and shifts", "    std::vector<int> v; x = y << 2 >> 1;\n", None),
    ("a debug trace and an assertion", '    Debug::Trace("x %d", n < 3);\n    Debug::Assert(n == 3);\n', None),
    ("an operator declaration", "bool operator==(const A& a, const A& b);\n", 1),
    ("a raw string over lines", 'auto s = R"(\n if (a == b) return 1;\n)";\n', 2),
]


def made_over(text, line=None):
    """(first line, mutated lines joined by one space) of each mutant of a
    text of several lines (of those changing one line of it)."""
    lines = None if line is None else {line}
    return [(m.line, mutants.one_line(m.new)) for m in mutants.mutants_of_text("a.cpp", text, lines)]


# (what the case shows, text, (first line changed, what it reads) that must be among those made)
MADE_OVER_LINES = [
    ("a condition over two lines: forced whole, its operator at a line's end swapped, each operand forced, "
     "a comparison at a line's end shifted",
     "    if (count <\n        limit &&\n        ready)\n        Go();\n",
     [(1, "if (true)"), (1, "if (false)"), (2, "limit ||"), (3, "true)"), (1, "if (true &&"),
      (1, "if (count <="), (1, "if (count >=")]),
    ("a call over two lines dropped, its arguments swapped across the line break",
     "    Store(first,\n          second);\n",
     [(1, ";"), (1, "Store(second, first);")]),
    ("a returned comparison over two lines negated",
     "    return count + extra <\n           limit;\n",
     [(1, "return !(count + extra < limit);")]),
    ("a table's row dropped, and each field given the neighbouring row's value",
     "const Row kRows[] = {\n    {1, kStore, &A},\n    {2, kLoop, &B},\n};\n",
     [(2, ""), (2, "{1, kLoop, &A},"), (2, "{1, kStore, &B},"), (3, "{2, kStore, &B},"), (3, "{2, kLoop, &A},")]),
    ("a row over several lines dropped whole",
     "const Part kParts[] = {\n    {\"one\",\n     \"CREATE TABLE one(a)\"},\n    {\"two\", \"CREATE TABLE two(b)\"},\n};\n",
     [(2, ""), (2, '{"two",')]),
    ("SQL over two literals: a comparison flipped and shifted, a column replaced, AND and OR swapped, "
     "the order reversed, the LIMIT moved by one",
     '    Prepare("SELECT id FROM mails WHERE owner = ?1 AND time < ?2"\n'
     '            " ORDER BY id DESC LIMIT ?3");\n',
     [(1, 'Prepare("SELECT id FROM mails WHERE owner != ?1 AND time < ?2"'),
      (1, 'Prepare("SELECT id FROM mails WHERE owner = ?1 AND time <= ?2"'),
      (1, 'Prepare("SELECT id FROM mails WHERE owner = ?1 AND time >= ?2"'),
      (1, 'Prepare("SELECT id FROM mails WHERE time = ?1 AND time < ?2"'),
      (1, 'Prepare("SELECT id FROM mails WHERE owner = ?1 OR time < ?2"'),
      (2, '" ORDER BY id LIMIT ?3");'),
      (2, '" ORDER BY id DESC LIMIT ?3 + 1");'),
      (2, '" ORDER BY id DESC LIMIT ?3 - 1");')]),
    ("SQL: a NOT dropped, MAX made MIN, a number changed",
     '    Prepare("SELECT COUNT(*) FROM t WHERE id NOT IN (SELECT MAX(id) FROM t) AND n > 0");\n',
     [(1, 'Prepare("SELECT COUNT(*) FROM t WHERE id IN (SELECT MAX(id) FROM t) AND n > 0");'),
      (1, 'Prepare("SELECT COUNT(*) FROM t WHERE id NOT IN (SELECT MIN(id) FROM t) AND n > 0");'),
      (1, 'Prepare("SELECT COUNT(*) FROM t WHERE id NOT IN (SELECT MAX(id) FROM t) AND n > 1");')]),
    ("SQL: neighbouring values inserted and columns selected swapped",
     '    Prepare("INSERT INTO t(a, b) VALUES(?1, 0)"); Prepare("SELECT a, b FROM t");\n',
     [(1, 'Prepare("INSERT INTO t(a, b) VALUES(0, ?1)"); Prepare("SELECT a, b FROM t");'),
      (1, 'Prepare("INSERT INTO t(a, b) VALUES(?1, 0)"); Prepare("SELECT b, a FROM t");')]),
]

# (what the case shows, text, mutated line (one space between lines) that must not be made)
NOT_MADE_OVER_LINES = [
    ("the value an UPDATE sets is not compared", '    Prepare("UPDATE t SET flag = ?2 WHERE id = ?1");\n',
     'Prepare("UPDATE t SET flag != ?2 WHERE id = ?1");'),
    ("a text that only begins with a word of SQL is no statement", '    Log("select a player < 3 from the list");\n',
     'Log("select a player <= 3 from the list");'),
    ("fields of unlike forms are not swapped", "    Row r{kName, \"text\"};\n", 'Row r{"text", kName};'),
    ("a lambda's body is no part of the call around it: a statement in it is dropped alone",
     "    Sort(a, [](int x) {\n        return x < 1;\n    });\n", "Sort(a, [](int x) { return x < 1; });"),
]


class MadeMutants(unittest.TestCase):
    def test_each_rule_makes_its_mutants(self):
        for what, line, expected in MADE:
            with self.subTest(what):
                got = made(line + "\n", 1)
                for mutated in expected:
                    self.assertIn(mutated, got)

    def test_the_sides_of_a_min_or_max_are_not_swapped(self):
        self.assertNotIn("SetGuestScore(std::max(running, final));",
                         made("    SetGuestScore(std::max(final, running));\n"))

    def test_a_statement_over_several_lines_is_mutated_as_one(self):
        for what, text, expected in MADE_OVER_LINES:
            with self.subTest(what):
                got = made_over(text)
                for mutated in expected:
                    self.assertIn(mutated, got)

    def test_what_is_not_made_over_several_lines(self):
        for what, text, unwanted in NOT_MADE_OVER_LINES:
            with self.subTest(what):
                self.assertNotIn(unwanted, [new for _, new in made_over(text)])

    def test_a_mutant_of_several_lines_is_picked_by_any_line_it_changes(self):
        text = "    Store(first,\n          second);\n"
        self.assertIn((1, "Store(second, first);"), made_over(text, 2))
        self.assertNotIn((1, ";"), made_over("    Store(first,\n          second);\n    Other();\n", 3))

    def test_a_lambdas_body_keeps_its_own_statements(self):
        self.assertIn((2, ";"), made_over("    Visit(a, [&](int x) {\n        Count(x);\n    });\n"))

    def test_a_while_loop_is_never_forced_true(self):
        self.assertNotIn("while (true)", made("    while (left > 0)\n"))

    def test_comments_strings_and_preprocessor_lines_are_left_alone(self):
        for what, text, line in LEFT_ALONE:
            with self.subTest(what):
                found = mutants.mutants_of_text("a.cpp", text)
                if line is None:
                    # The only mutants allowed are of the code outside the literal.
                    self.assertFalse([m for m in found if m.kind not in ("statement", "constant")],
                                     [m.new for m in found])
                    self.assertFalse([m for m in found if "<" in m.old and m.kind == "relational"])
                else:
                    self.assertEqual([m.new for m in found if m.line == line], [])

    def test_a_statement_continued_from_the_line_before_is_not_dropped(self):
        text = "int F()\n{\n    return\n        Compute(a);\n}\n"
        self.assertNotIn(";", made(text, 4))

    def test_ids_are_stable_and_unique(self):
        text = "    if (a < b && c == d)\n        Call(x, y);\n"
        first = [m.id for m in mutants.mutants_of_text("a.cpp", text)]
        second = [m.id for m in mutants.mutants_of_text("a.cpp", text)]
        self.assertEqual(first, second)
        self.assertEqual(len(first), len(set(first)))

    def test_an_id_names_the_same_mutant_whichever_lines_are_asked_for(self):
        text = "    if (a < b &&\n        c == d)\n        Call(x, y);\n"
        every = {m.id: m.new for m in mutants.mutants_of_text("a.cpp", text)}
        for line in (1, 2, 3):
            for m in mutants.mutants_of_text("a.cpp", text, {line}):
                self.assertEqual(every[m.id], m.new)


class Picks(unittest.TestCase):
    def make(self, files, per_line, lines=3):
        made = []
        for f in range(files):
            for line in range(1, lines + 1):
                for k in range(per_line):
                    m = mutants.Mutant("f%d.cpp" % f, line, "constant", "x", "y%d" % k, "")
                    m.index = k + 1
                    made.append(m)
        return made

    def test_every_file_once_before_any_twice_and_every_line_once_before_any_twice(self):
        picked = mutants.spread(self.make(5, 3), seed=7, per_file=0, most=0)
        self.assertEqual(len(picked), 45)
        self.assertEqual(len(set(m.path for m in picked[:5])), 5)
        for path in set(m.path for m in picked):
            of_file = [m for m in picked if m.path == path]
            self.assertEqual(len(set(m.line for m in of_file[:3])), 3)

    def test_a_lines_bounds_are_picked_before_its_other_mutants(self):
        made = mutants.mutants_of_text("a.cpp", "    if (count < limit && ready)\n        Go(a, b);\n")
        for seed in range(1, 6):
            picked = mutants.spread(made, seed=seed, per_file=2, most=0)
            first_line = [m for m in picked if m.line == 1]
            self.assertEqual(first_line[0].note, "< → <=", seed)

    def test_budgets_and_seed(self):
        all_made = self.make(4, 2)
        self.assertEqual(len(mutants.spread(all_made, 1, per_file=2, most=0)), 8)
        self.assertEqual(len(mutants.spread(all_made, 1, per_file=0, most=5)), 5)
        one = [m.id for m in mutants.spread(all_made, 3, 0, 0)]
        self.assertEqual(one, [m.id for m in mutants.spread(all_made, 3, 0, 0)])
        self.assertNotEqual(one, [m.id for m in mutants.spread(all_made, 4, 0, 0)])


def git(root, *args):
    subprocess.run(["git", "-C", root] + list(args), check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


class Nearness(unittest.TestCase):
    def test_a_program_testing_the_file_runs_before_those_that_only_hold_it(self):
        root = tempfile.mkdtemp(prefix="mutants-programs-")
        self.addCleanup(shutil.rmtree, root, True)
        sources = {
            "tests/game/Data/ItemsTest.cpp": "#include \"Items.h\"\n",
            "tests/game/Road/RoadTest.cpp": "#include \"Game.h\"\nItems* items = game.Items();\n",
            "tests/game/Road/MenuTest.cpp": "#include \"Game.h\"\nItemsStore* store;\n",
            "tests/game/Data/SaveTest.cpp": "#include \"Save.h\"\n",
            "tests/engine/ItemsTest.cpp": "",
        }
        for rel, text in sources.items():
            os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w") as f:
                f.write(text)
        near = mutants.nearness_in(root)

        def program(*names):
            return {"source_dir": os.path.dirname(names[0]), "own_sources": set(names)}

        # Every test but the engine's and the save's includes Items.h, some through Game.h.
        users = {"game/Data/Items.h", "game/Game.h", "tests/game/Data/ItemsTest.cpp",
                 "tests/game/Road/RoadTest.cpp", "tests/game/Road/MenuTest.cpp"}
        # (program, order), nearest first
        cases = [
            (program("tests/game/Data/ItemsTest.cpp"), 0),
            (program("tests/game/Road/RoadTest.cpp"), 1),
            (program("tests/game/Road/MenuTest.cpp"), 2),
            (program("tests/game/Data/SaveTest.cpp"), 3),
            (program("tests/engine/ItemsTest.cpp"), 4),
        ]
        for program_, order in cases:
            self.assertEqual(near(program_, "game/Data/Items.cpp", users), order, program_)
        self.assertEqual(near(cases[0][0], "game/Data/ItemsStore.cpp", users), 0, "a test of the file's family")


class ChangedLines(unittest.TestCase):
    def test_added_and_changed_lines_committed_or_not_and_new_files(self):
        with tempfile.TemporaryDirectory() as root:
            git(root, "init", "-q")
            git(root, "config", "user.email", "t@example.invalid")
            git(root, "config", "user.name", "t")
            with open(os.path.join(root, "a.cpp"), "w") as f:
                f.write("one\ntwo\nthree\nfour\n")
            git(root, "add", ".")
            git(root, "commit", "-qm", "first")
            base = subprocess.run(["git", "-C", root, "rev-parse", "HEAD"], stdout=subprocess.PIPE,
                                  text=True, check=True).stdout.strip()
            with open(os.path.join(root, "a.cpp"), "w") as f:
                f.write("one\nTWO\nthree\nfour\nfive\n")
            git(root, "commit", "-qam", "second")
            with open(os.path.join(root, "a.cpp"), "w") as f:
                f.write("ONE\nTWO\nthree\nfour\nfive\n")
            with open(os.path.join(root, "b.h"), "w") as f:
                f.write("x\ny\n")
            lines = mutants.changed_lines(root, base)
            self.assertEqual(lines["a.cpp"], {1, 2, 5})
            self.assertEqual(lines["b.h"], {1, 2, 3})

    def test_given_ranges(self):
        with tempfile.TemporaryDirectory() as root:
            open(os.path.join(root, "a.cpp"), "w").close()
            old = os.getcwd()
            os.chdir(root)
            try:
                got = mutants.given_lines(root, ["a.cpp:3-5,9", "a.cpp:12"])
                self.assertEqual(got, {"a.cpp": {3, 4, 5, 9, 12}})
                self.assertEqual(mutants.given_lines(root, ["a.cpp"]), {"a.cpp": None})
                with self.assertRaises(mutants.Fail):
                    mutants.given_lines(root, ["a.cpp:x"])
            finally:
                os.chdir(old)


class CompilerCache(unittest.TestCase):
    def test_the_builds_shared_cache_is_taken_from_the_projects_build_script(self):
        with tempfile.TemporaryDirectory() as root:
            self.assertIsNone(mutants.compiler_cache_dir(root))
            os.makedirs(os.path.join(root, "tools"))
            with open(os.path.join(root, "tools", "builds.sh"), "w") as f:
                f.write('export CCACHE_DIR="${CCACHE_DIR:-/shared/cache}"\necho noise\n')
            self.assertEqual(mutants.compiler_cache_dir(root), "/shared/cache")


# A small project: a clamp its test checks at both bounds, and a parity
# check only a far program (check/) tells from its negation; another program
# links the same library but none of the clamp's code; the near one
# (tests/src, as the code's folder) checks little.
PROJECT = {
    "CMakeLists.txt": """cmake_minimum_required(VERSION 3.16)
project(Tiny CXX)
enable_testing()
add_library(calc STATIC src/Calc.cpp src/Other.cpp)
target_include_directories(calc PUBLIC src)
add_executable(calc_test check/CalcCheck.cpp)
target_link_libraries(calc_test calc)
add_test(NAME calc_test COMMAND calc_test)
add_executable(other_test check/OtherCheck.cpp)
target_link_libraries(other_test calc)
add_test(NAME other_test COMMAND other_test)
add_executable(parity_test check/ParityCheck.cpp)
target_link_libraries(parity_test calc)
add_test(NAME parity_test COMMAND parity_test)
add_subdirectory(tests/src)
""",
    "tests/src/CMakeLists.txt": """add_executable(near_test CalcTest.cpp)
target_link_libraries(near_test calc)
add_test(NAME near_test COMMAND near_test)
""",
    "tests/src/CalcTest.cpp": """#include "Calc.h"

int main()
{
    return Clamp(5, 0, 9) == 5 ? 0 : 1;
}
""",
    "check/ParityCheck.cpp": """#include "Calc.h"

int main()
{
    return IsEven(2) && !IsEven(3) ? 0 : 1;
}
""",
    "src/Other.cpp": """int Other()
{
    return 1;
}
""",
    "check/OtherCheck.cpp": """int Other();

int main()
{
    return Other() == 1 ? 0 : 1;
}
""",
    "src/Calc.h": """#pragma once
int Clamp(int v, int lo, int hi);
bool IsEven(int v);
int Describe(int v, const char* name);
int Twice(int v, const char* name);
int Below(int v, int limit);
""",
    "src/Calc.cpp": """#include "Calc.h"
#include <cstring>

int Clamp(int v, int lo, int hi)
{
    if (v < lo)
        return lo;
    if (v > hi)
        return hi;
    return v;
}

bool IsEven(int v)
{
    return v % 2 == 0;
}

int Describe(int v, const char* name)
{
    return v + int(std::strlen(name));
}

int Twice(int v, const char* name)
{
    return Describe(v, name) * 2;
}

int Below(int v, int limit)
{
    if (v >= 0 &&
        v < limit)
        return v;
    return -1;
}
""",
    "check/CalcCheck.cpp": """#include "Calc.h"
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main()
{
    // A slow run, for the tests that stop the tool while a program runs; it
    // ends with the tool, or after a minute.
    const pid_t tool = getppid();
    for (int i = 0; std::getenv("TINY_SLOW") != nullptr && getppid() == tool && i < 600; ++i)
        usleep(100000);
    int bad = 0;
    bad += Clamp(-1, 0, 9) != 0;
    bad += Clamp(0, 0, 9) != 0;
    bad += Clamp(9, 0, 9) != 9;
    bad += Clamp(10, 0, 9) != 9;
    bad += Clamp(5, 0, 9) != 5;
    bad += Twice(1, "ab") != 6;
    bad += Below(2, 3) != 2;
    bad += Below(3, 3) != -1;
    if (bad)
        std::printf("%d checks failed\\n", bad);
    return bad;
}
""",
}


class WholeRuns(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="mutants-test-")
        for rel, text in PROJECT.items():
            path = os.path.join(cls.root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        git(cls.root, "init", "-q")
        git(cls.root, "add", ".")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def source(self):
        with open(os.path.join(self.root, "src/Calc.cpp")) as f:
            return f.read()

    def tool(self, *args, env=None):
        return subprocess.run([sys.executable, TOOL] + list(args), cwd=self.root, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True, env=env, timeout=600)

    def test_bounds_the_tests_check_are_killed_and_a_slip_no_test_sees_survives(self):
        before = self.source()
        done = self.tool("--files", "src/Calc.cpp:6", "--kinds", "relational,condition")
        self.assertEqual(done.returncode, 1, done.stdout)
        self.assertEqual(self.source(), before)
        lines = done.stdout.splitlines()
        for killed in ("src/Calc.cpp:6:2", "src/Calc.cpp:6:3", "src/Calc.cpp:6:4"):
            self.assertTrue([l for l in lines if "killed %s " % killed in l], done.stdout)
        # v <= lo clamps v == lo to lo, which it is: no test can see it.
        self.assertIn("  src/Calc.cpp:6 if (v < lo) → if (v <= lo)", lines)
        self.assertIn("made 4, killed 3, survived 1, same code 0, no test program 0, did not compile 0", done.stdout)
        self.assertIn("3 test programs hold their code", done.stdout)

    def test_a_condition_over_two_lines_is_mutated_built_and_restored(self):
        # Below's condition: lines 30 and 31.
        listed = self.tool("--list", "--files", "src/Calc.cpp:31").stdout
        whole = [l.split()[0] for l in listed.splitlines() if "if (true)" in l]
        self.assertEqual(len(whole), 1, listed)
        done = self.tool("--only", whole[0], "src/Calc.cpp:31")
        self.assertEqual(done.returncode, 0, done.stdout)
        self.assertRegex(done.stdout, r"killed [2-9]")
        self.assertIn("survived 0", done.stdout)
        self.assertEqual(self.source(), PROJECT["src/Calc.cpp"])

    def test_only_killed_mutants_exit_zero(self):
        # v <= lo returns lo == v: the same result, so only the others.
        done = self.tool("--only", "src/Calc.cpp:6:2", "src/Calc.cpp:6:3", "src/Calc.cpp:6:4")
        self.assertEqual(done.returncode, 0, done.stdout)
        self.assertRegex(done.stdout, r"survived 0")

    def test_a_swap_of_unlike_arguments_did_not_compile(self):
        listed = self.tool("--list", "--files", "src/Calc.cpp:25", "--kinds", "swap").stdout
        swap = [l.split()[0] for l in listed.splitlines() if "swap" in l]
        self.assertTrue(swap, listed)
        done = self.tool("--only", swap[0])
        self.assertIn("did not compile 1", done.stdout)
        self.assertEqual(done.returncode, 0, done.stdout)
        self.assertEqual(self.source(), PROJECT["src/Calc.cpp"])

    def test_with_a_cap_only_the_nearest_programs_run(self):
        listed = self.tool("--list", "--files", "src/Calc.cpp:15", "--kinds", "equality").stdout
        negated = [l.split()[0] for l in listed.splitlines() if "!= 0" in l]
        self.assertEqual(len(negated), 1, listed)
        capped = self.tool("--only", negated[0], "--most-programs", "1")
        self.assertEqual(capped.returncode, 1, capped.stdout)
        self.assertIn("survivors (of the 1 nearest test programs):", capped.stdout)
        whole = self.tool("--only", negated[0])
        self.assertEqual(whole.returncode, 0, whole.stdout)
        self.assertIn("parity_test", whole.stdout)

    def test_only_the_programs_named_run(self):
        done = self.tool("--only", "src/Calc.cpp:6:2", "--programs", "other*")
        self.assertEqual(done.returncode, 1, done.stdout)
        self.assertIn("no test program 1", done.stdout)

    def test_an_unknown_mutant_is_an_error(self):
        done = self.tool("--only", "src/Calc.cpp:6:99")
        self.assertEqual(done.returncode, 2)

    def start_slow_run(self):
        env = dict(os.environ, TINY_SLOW="1")
        # A run that has built its programs unmutated before holds a
        # mutated file while the slow program runs.
        self.tool("--only", "src/Calc.cpp:6:1")
        child = subprocess.Popen([sys.executable, TOOL, "--only", "src/Calc.cpp:8:1", "--timeout", "120"],
                                 cwd=self.root, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                 text=True)
        journal = os.path.join(self.root, "build/mutants", mutants.STATE_FILE)
        deadline = time.monotonic() + 300
        while not os.path.exists(journal) or self.source() == PROJECT["src/Calc.cpp"]:
            if child.poll() is not None:
                self.fail(child.stdout.read())
            self.assertLess(time.monotonic(), deadline)
            time.sleep(0.05)
        time.sleep(0.5)
        return child

    def test_stopped_by_a_signal_it_restores_the_file(self):
        # The unmutated run of the slow program is taken once, then kept.
        for stop in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=stop):
                child = self.start_slow_run()
                started = time.monotonic()
                child.send_signal(stop)
                out, _ = child.communicate(timeout=60)
                self.assertEqual(child.returncode, 130, out)
                self.assertLess(time.monotonic() - started, 20, "the running program was not ended")
                self.assertEqual(self.source(), PROJECT["src/Calc.cpp"])

    def test_killed_outright_the_next_run_restores_the_file(self):
        child = self.start_slow_run()
        child.kill()
        child.communicate()
        self.assertNotEqual(self.source(), PROJECT["src/Calc.cpp"])
        done = self.tool("--list", "--files", "src/Calc.cpp:6")
        self.assertIn("restored src/Calc.cpp", done.stdout)
        self.assertEqual(self.source(), PROJECT["src/Calc.cpp"])

    def test_a_file_edited_after_a_killed_run_is_not_overwritten(self):
        child = self.start_slow_run()
        child.kill()
        child.communicate()
        path = os.path.join(self.root, "src/Calc.cpp")
        with open(path, "a") as f:
            f.write("// edited\n")
        edited = self.source()
        done = self.tool("--list", "--files", "src/Calc.cpp:6")
        self.assertEqual(done.returncode, 2, done.stdout)
        self.assertEqual(self.source(), edited)
        # Put right by hand, as the message says.
        with open(path, "w") as f:
            f.write(PROJECT["src/Calc.cpp"])
        os.remove(os.path.join(self.root, "build/mutants", mutants.STATE_FILE))


class LaterSources(unittest.TestCase):
    """A source and a program added after the build folder was configured."""

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="mutants-later-")
        for rel, text in PROJECT.items():
            path = os.path.join(self.root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        git(self.root, "init", "-q")
        git(self.root, "add", ".")

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def tool(self, *args):
        return subprocess.run([sys.executable, TOOL] + list(args), cwd=self.root, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True, timeout=600)

    def test_a_source_added_after_the_folder_was_configured_is_tested(self):
        first = self.tool("--only", "src/Calc.cpp:6:2")
        self.assertIn("made 1", first.stdout)
        files = {
            "src/Late.cpp": "int Late()\n{\n    return 7;\n}\n",
            "check/LateCheck.cpp": "int Late();\n\nint main()\n{\n    return Late() == 7 ? 0 : 1;\n}\n",
        }
        for rel, text in files.items():
            with open(os.path.join(self.root, rel), "w") as f:
                f.write(text)
        with open(os.path.join(self.root, "CMakeLists.txt"), "a") as f:
            f.write("add_library(late STATIC src/Late.cpp)\n"
                    "add_executable(late_test check/LateCheck.cpp)\n"
                    "target_link_libraries(late_test late)\n"
                    "add_test(NAME late_test COMMAND late_test)\n")
        done = self.tool("--files", "src/Late.cpp", "--kinds", "constant")
        self.assertEqual(done.returncode, 0, done.stdout)
        self.assertIn("no test program 0", done.stdout)
        self.assertRegex(done.stdout, r"killed [1-9]")


if __name__ == "__main__":
    TOOL = os.path.abspath(sys.argv.pop(1))
    mutants = load(TOOL)
    unittest.main(verbosity=2)
