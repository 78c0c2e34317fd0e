#!/usr/bin/env python3
"""Checks tools/mutation-sweep.py: its picks over each kind and the lines
of a file, the pick that gives way when it does not compile, the
explanations and the table, and a whole
run over a small CMake project made by the test (a survivor of the nearest
program run against the next, outcomes journalled, survivors reported until
explained, a second run resuming with nothing left to run).

    python3 mutation_sweep_test.py PATH/TO/mutation-sweep.py PATH/TO/mutants.py
"""

import contextlib
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import types
import unittest

sys.dont_write_bytecode = True
SWEEP = None
TOOL = None


def load(path, name):
    module = types.ModuleType(name)
    module.__file__ = path
    with open(path, encoding="utf-8") as f:
        exec(compile(f.read(), path, "exec"), module.__dict__)
    return module


def fresh():
    """The sweep as a module of its own, its budget small and known."""
    sweep = load(SWEEP, "sweep")
    sweep.LINES_PER_PICK = 10
    sweep.KIND_CAP = 3
    return sweep


def conditions(count):
    """A function of count `if (aN < bN)` lines, each over a call."""
    body = "".join("    if (a%d < b%d)\n        Call(%d);\n" % (i, i, i) for i in range(count))
    return "void F()\n{\n" + body + "}\n"


class Picks(unittest.TestCase):
    def test_each_kind_of_a_file_gets_its_share_each_from_its_own_stretch(self):
        sweep = fresh()
        tool = load(TOOL, "mutants_tool")
        # (lines holding the kind, picks expected: one per 10, one to three)
        for count, expected in ((4, 1), (25, 3), (100, 3)):
            made = tool.mutants_of_text("a.cpp", conditions(count))
            stretches = sweep.stretches_of_file("a.cpp", made)
            kinds = sorted(set(m.kind for m in made))
            self.assertIn("relational", kinds)
            for kind in kinds:
                lines = sorted(set(m.line for m in made if m.kind == kind))
                picked = [s[0] for s in stretches if s[0].kind == kind]
                self.assertEqual(len(picked), expected, (count, kind))
                # Stretch i of n holds the i-th n-th of the kind's lines.
                for i, mutant in enumerate(sorted(picked, key=lambda m: m.line)):
                    part = lines[i * len(lines) // expected:(i + 1) * len(lines) // expected]
                    self.assertIn(mutant.line, part, (count, kind, i))
                for stretch in (s for s in stretches if s[0].kind == kind):
                    self.assertTrue(all(m.kind == kind for m in stretch))
                    self.assertLessEqual(len(stretch), sweep.TRIES)

    def test_the_seed_fixes_the_picks(self):
        sweep = fresh()
        tool = load(TOOL, "mutants_tool")
        made = tool.mutants_of_text("a.cpp", conditions(60))
        ids = lambda seed: [m.id for s in sweep.stretches_of_file("a.cpp", made, seed) for m in s]
        self.assertEqual(ids(5), ids(5))
        self.assertNotEqual(ids(5), ids(6))

    def test_a_pick_that_did_not_compile_gives_way_to_the_next_of_its_stretch(self):
        sweep = fresh()
        tool = load(TOOL, "mutants_tool")
        stretch = [m for m in tool.mutants_of_text("a.cpp", conditions(3)) if m.kind == "relational"][:3]
        journal = {}
        self.assertIs(sweep.pick(stretch, journal), stretch[0])
        journal[sweep.key_of(stretch[0])] = {"outcome": "did not compile"}
        self.assertIs(sweep.pick(stretch, journal), stretch[1])
        journal[sweep.key_of(stretch[1])] = {"outcome": "survived"}
        self.assertIs(sweep.pick(stretch, journal), stretch[1])
        for mutant in stretch:
            journal[sweep.key_of(mutant)] = {"outcome": "did not compile"}
        self.assertIsNone(sweep.pick(stretch, journal))

    def test_a_record_follows_its_line_when_code_above_it_moves_it(self):
        sweep = fresh()
        tool = load(TOOL, "mutants_tool")
        text = conditions(3)
        before = [m for m in tool.mutants_of_text("a.cpp", text) if m.kind == "relational"]
        journal = {sweep.key_of(m): dict(record("a.cpp", m.line, m.old, m.new, "killed"), id=m.id) for m in before}
        # Two lines added above the second condition: the first stays, the
        # second and third move by two, each to its own record.
        lines = text.split("\n")
        at = lines.index("        Call(0);") + 1
        moved = "\n".join(lines[:at] + ["    Other();", "    Other();"] + lines[at:])
        after = [m for m in tool.mutants_of_text("a.cpp", moved) if m.kind == "relational"]
        followed = sweep.follow_moved_lines(journal, [[m] for m in after])
        for old, new in zip(before, after):
            self.assertEqual(new.line, old.line + (0 if old.line < at else 2))
            self.assertIs(followed[sweep.key_of(new)], journal[sweep.key_of(old)], new.id)
        # A candidate with its own record keeps it; the journal is not changed.
        self.assertEqual(len(journal), len(before))
        own = dict(record("a.cpp", after[1].line, after[1].old, after[1].new, "survived"))
        journal[sweep.key_of(after[1])] = own
        followed = sweep.follow_moved_lines(journal, [[m] for m in after])
        self.assertIs(followed[sweep.key_of(after[1])], own)
        self.assertIs(followed[sweep.key_of(after[2])], journal[sweep.key_of(before[2])])

    def test_parts_share_each_folders_stretches_evenly_and_whole(self):
        sweep = fresh()
        tool = load(TOOL, "mutants_tool")
        by_folder = {"a": ([], sweep.stretches_of_file("a.cpp", tool.mutants_of_text("a.cpp", conditions(60)))),
                     "b": ([], sweep.stretches_of_file("b.cpp", tool.mutants_of_text("b.cpp", conditions(7))))}
        every = [s[0].id for _, stretches in by_folder.values() for s in stretches]
        for n in (1, 2, 3):
            parts = [[s[0].id for s in sweep.part_of(by_folder, (k, n))] for k in range(1, n + 1)]
            self.assertEqual(sorted(sum(parts, [])), sorted(every), n)
            for name, (_, stretches) in by_folder.items():
                sizes = [len([i for i in part if i.startswith(name + ".")]) for part in parts]
                self.assertLessEqual(max(sizes) - min(sizes), 1, (n, name, sizes))
        for text, expected in (("2/3", (2, 3)), ("1/1", (1, 1))):
            self.assertEqual(sweep.part_arg(text), expected)
        for text in ("0/2", "3/2", "1/0", "a/b", "1", "-1/2"):
            with self.assertRaises(sweep.argparse.ArgumentTypeError, msg=text):
                sweep.part_arg(text)


def record(path, line, old, new, outcome):
    return {"path": path, "line": line, "old": old, "new": new, "outcome": outcome}


class Explanations(unittest.TestCase):
    def write(self, text):
        handle, path = tempfile.mkstemp(prefix="explained-")
        with os.fdopen(handle, "w") as f:
            f.write(text)
        self.addCleanup(os.remove, path)
        return path

    def test_a_block_explains_the_survivor_with_its_lines_nearest_its_line(self):
        sweep = fresh()
        path = self.write("# comment\n\na.cpp:40\n  - return true;\n  + return false;\n  why: nobody reads it\n"
                          "b.cpp:3\n  - x = 1;\n  + ;\n  why: set again below\n")
        entries = sweep.read_explanations(path)
        self.assertEqual([(e["path"], e["line"], e["old"], e["new"], e["why"]) for e in entries],
                         [("a.cpp", 40, "return true;", "return false;", "nobody reads it"),
                          ("b.cpp", 3, "x = 1;", ";", "set again below")])
        survivors = [record("a.cpp", 12, "    return true;", "    return false;", "survived"),
                     record("a.cpp", 44, "    return true;", "    return false;", "survived")]
        explained, unused = sweep.match_explanations(survivors, entries)
        self.assertEqual(explained, {sweep.key_of(survivors[1]): "nobody reads it"})
        self.assertEqual([e["path"] for e in unused], ["b.cpp"])

    def test_a_block_missing_a_line_is_an_error(self):
        sweep = fresh()
        for text in ("a.cpp:4\n  - x;\n  + ;\n", "  - x;\n", "a.cpp\n  - x;\n  + ;\n  why: w\n",
                     "a.cpp:4\n  ? x\n"):
            with self.assertRaises(SystemExit, msg=text):
                sweep.read_explanations(self.write(text))

    def test_the_table_counts_a_folders_picks_by_outcome(self):
        sweep = fresh()
        sweep.FOLDERS = ("src",)
        tool = load(TOOL, "mutants_tool")
        made = tool.mutants_of_text("src/a.cpp", conditions(2))
        stretches = [[m] for m in made[:6]]
        outcomes = ["killed", "killed", "survived", "same code", "survived", "did not compile"]
        journal = {}
        for mutant, outcome in zip(stretches[:6], outcomes):
            mutant = mutant[0]
            journal[sweep.key_of(mutant)] = record(mutant.path, mutant.line, mutant.old, mutant.new, outcome)
        explained = stretches[4][0]
        entries = [{"path": explained.path, "line": explained.line, "old": sweep.one_line(explained.old),
                    "new": sweep.one_line(explained.new), "why": "w"}]
        stretches.append([made[7]])         # not run yet
        rows, left, unused = sweep.tally({"src": (["src/a.cpp"], stretches)}, journal, entries)
        # picked 7; made: 2 killed + 1 survived + 2 explained; 1 untried
        self.assertEqual(rows, [("src", 1, 7, 5, 2, 1, 2, 1, "66.7%")])
        self.assertEqual([r["line"] for r in left], [stretches[2][0].line])
        self.assertEqual(unused, [])

    def test_a_report_of_some_folders_judges_only_their_explanations(self):
        # An explanation of a folder left out of the report neither counts
        # nor fails it; one of a folder asked for that explains nothing does.
        sweep = fresh()
        sweep.FOLDERS = ("src", "src/ui", "lib")
        tool = load(TOOL, "mutants_tool")
        made = tool.mutants_of_text("src/a.cpp", conditions(1))[0]
        journal = {sweep.key_of(made): record(made.path, made.line, made.old, made.new, "survived")}
        block = lambda path: {"path": path, "line": made.line, "old": sweep.one_line(made.old),
                              "new": sweep.one_line(made.new), "why": "w"}
        entries = [block("src/a.cpp"), block("lib/b.cpp"), block("src/ui/c.cpp"), block("src/d.cpp")]
        rows, left, unused = sweep.tally({"src": (["src/a.cpp"], [[made]])}, journal, entries)
        self.assertEqual(rows, [("src", 1, 1, 1, 0, 0, 1, 0, "-")])
        self.assertEqual(left, [])
        self.assertEqual([e["path"] for e in unused], ["src/d.cpp"])


PROJECT = {
    "CMakeLists.txt": """cmake_minimum_required(VERSION 3.16)
project(Tiny CXX)
enable_testing()
add_library(calc STATIC src/Calc.cpp)
target_include_directories(calc PUBLIC src)
add_subdirectory(tests/src)
add_executable(scale_check check/ScaleCheck.cpp)
target_link_libraries(scale_check calc)
add_test(NAME scale_check COMMAND scale_check)
""",
    "check/ScaleCheck.cpp": """int Scale(int v, const char* unit);

int main()
{
    return Scale(2, "m") != 6;
}
""",
    "tests/src/CMakeLists.txt": """add_executable(calc_test CalcCheck.cpp)
target_link_libraries(calc_test calc)
add_test(NAME calc_test COMMAND calc_test)
""",
    "src/Calc.h": """#pragma once
int Clamp(int v, int lo, int hi);
int Scale(int v, const char* unit);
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

static int Spare(int v)
{
    int spare = 0;
    spare = v + 1;
    return spare;
}

static int Length(int v, const char* unit)
{
    return v * int(std::strlen(unit));
}

static int Less(int a, int b)
{
    return a - b;
}

int Scale(int v, const char* unit)
{
    Spare(v);
    return v * 3 + Length(0, unit) + Less(v, 1) - v + 1;
}
""",
    "tests/src/CalcCheck.cpp": """#include "Calc.h"

int main()
{
    int bad = 0;
    bad += Clamp(-1, 0, 9) != 0;
    bad += Clamp(0, 0, 9) != 0;
    bad += Clamp(9, 0, 9) != 9;
    bad += Clamp(10, 0, 9) != 9;
    bad += Clamp(5, 0, 9) != 5;
    return bad;
}
""",
}


class WholeRun(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="mutation-sweep-test-")
        self.addCleanup(shutil.rmtree, self.root, True)
        for rel, text in PROJECT.items():
            path = os.path.join(self.root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        os.makedirs(os.path.join(self.root, "tools"))
        shutil.copy(TOOL, os.path.join(self.root, "tools", "mutants.py"))
        for args in (["init", "-q"], ["add", "."],
                     ["-c", "user.name=t", "-c", "user.email=t@t", "commit", "-q", "-m", "tiny"]):
            subprocess.run(["git", "-C", self.root] + args, check=True)
        here = os.getcwd()
        os.chdir(self.root)
        self.addCleanup(os.chdir, here)

    def sweep(self, *args):
        sweep = fresh()
        sweep.FOLDERS = ("src",)
        sweep.SEED = self.seed
        sweep.MOST_PROGRAMS = 1
        sweep.CONFIRM_PROGRAMS = 1
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            code = sweep.main(["--jobs", "2", "--journal", "sweep.jsonl"] + list(args))
        return code, out.getvalue(), sweep

    def test_survivors_of_every_program_are_reported_until_explained_and_a_second_run_resumes(self):
        # A seed whose pick of the swaps is first the one that does not
        # compile (an int and a text swapped), then one that does.
        sweep = fresh()
        made = load(TOOL, "mutants_tool").mutants_of_file(self.root, "src/Calc.cpp")
        unlike = lambda m: "Length(unit, 0)" in m.new
        self.seed = next(seed for seed in range(1, 100)
                         if [unlike(m) for s in sweep.stretches_of_file("src/Calc.cpp", made, seed)
                             if s[0].kind == "swap" for m in s][:2] == [True, False])
        code, out, sweep = self.sweep()
        self.assertIn("round 2: ", out)
        self.assertEqual(code, 1, out)
        journal = sweep.read_journal(os.path.join(self.root, "sweep.jsonl"))
        stretches = sweep.sweep_stretches(self.root, sweep.load_tool(self.root), ("src",))["src"][1]
        outcomes = [journal[sweep.key_of(sweep.pick(s, journal))]["outcome"]
                    for s in stretches if sweep.pick(s, journal) is not None]
        self.assertIn("killed", outcomes)
        self.assertNotIn("did not compile", outcomes)
        # The near program (tests/src) checks only Clamp; the far one, run
        # when the near one passes, kills the swap in Scale.
        swaps = [r for r in journal.values() if r["kind"] == "swap" and r["outcome"] != "did not compile"]
        self.assertEqual([(r["outcome"], r["detail"]) for r in swaps], [("killed", "scale_check exit 1 (past the nearest 1)")])
        self.assertTrue(all(r["confirmed"] for r in journal.values()))
        # Every kind of the file was made at least once.
        kinds = set(m.kind for s in stretches for m in s)
        self.assertEqual(kinds, set(r["kind"] for r in journal.values() if r["outcome"] != "did not compile"))
        # The survivors are printed in the explanations' form; written there,
        # they count as explained and the report passes.
        blocks = out.split("(tools/mutation-sweep-explained.txt's form):\n")[1]
        self.assertRegex(blocks, r"src/Calc\.cpp:\d+\n  - .*\n  \+ .*\n  why:")
        with open(os.path.join(self.root, sweep.EXPLAINED), "w") as f:
            f.write(blocks.replace("  why:", "  why: the tiny project's spare value is read by nobody"))
        code, again, _ = self.sweep()
        self.assertEqual(code, 0, again)
        self.assertRegex(again, r"round 1: \d+ picks, \d+ in sweep.jsonl, 0 to run")
        self.assertRegex(again, r"\| src +\|( +\d+ \|){4} +0 \| +[1-9]\d* \| +0 \| +100\.0% \|")
        self.assertIn("100.0%", again)
        self.assertNotIn("survivors with neither", again)
        # A pick named again runs whatever the journal says; its new line is
        # the one read. A name that is no pick is refused.
        path = os.path.join(self.root, "sweep.jsonl")
        killed = next(r for r in journal.values() if r["outcome"] == "killed")
        with open(path) as f:
            lines = f.read().splitlines()
        with open(path, "a") as f:
            f.write(lines[[json.loads(l)["id"] for l in lines].index(killed["id"])].replace('"killed"', '"survived"') + "\n")
        self.assertEqual(sweep.read_journal(path)[sweep.key_of(killed)]["outcome"], "survived")
        code, rerun, _ = self.sweep("--again", killed["id"])
        self.assertIn("1 to run", rerun)
        with open(path) as f:
            self.assertEqual(len(f.read().splitlines()), len(lines) + 2)
        self.assertEqual(sweep.read_journal(path)[sweep.key_of(killed)]["outcome"], "killed")
        with self.assertRaises(SystemExit):
            self.sweep("--again", "src/Calc.cpp:0:0")


if __name__ == "__main__":
    SWEEP = os.path.abspath(sys.argv.pop(1))
    TOOL = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
