#!/usr/bin/env python3
"""Mutation sweep: whole files of the folders where a player's outcomes are
decided, through tools/mutants.py, with a table per folder.

    python3 tools/mutation-sweep.py --list               # the picks, and a count per folder
    nice -n 10 python3 tools/mutation-sweep.py --jobs 3  # run them (resumes where it stopped)
    python3 tools/mutation-sweep.py --folder engine/src/NPGUI
    python3 tools/mutation-sweep.py --report             # the table of what has run
    python3 tools/mutation-sweep.py --folder game/Game --part 2/3 --journal J2
    python3 tools/mutation-sweep.py --again game/Game/Board.cpp:40:2 --journal J  # after its test

The folders, the budget and the seed are the constants at the top of this
file, in one place. Every product file of a folder (headers too) gets, of
each kind of mutant tools/mutants.py makes of it, picks by the number of its
lines holding that kind, each from its own even stretch of those lines. A
pick that does not compile gives way to another of its stretch.

Each pick is run as tools/mutants.py runs a mutant, with one difference:
only the MOST_PROGRAMS nearest test programs that hold its code run, nearest
being first those with a test named for the file (ItemDataTest.cpp for
ItemData.cpp), then those whose test sources include the file (or its
header, directly or not) and name its class, then those that only include
it, then those whose tests mirror its folder, then the rest; the quickest
first within each. Most mutants a test kills are killed there; a mutant
those pass is run against the CONFIRM_PROGRAMS next nearest, and survives
when they pass too.

Outcomes go to a journal (--journal; by default one per commit in the build
folder), a line a mutant as it ends: a run stopped for any reason resumes
from it, and --report reads it. A record whose line has moved since (code
added or taken out above it) counts for the mutant of its file with the same
two lines nearest it. A survivor that cannot change behaviour is
explained in tools/mutation-sweep-explained.txt (a block per mutant: its
place, its line as it stands and as the mutant writes it, and the reason),
which the report reads (with --folder, only those of the folders asked
for); a mutant that compiles to the same object as the code is explained
by that. The table's last column is the share of the
mutants that can change behaviour that a test killed: killed / (killed +
survived). The report ends with each survivor left, in the explanations'
form.

A survivor's pick is run again once its test is written (--again ID, as
the report and --list name it); its new line in the journal is the one
that counts.

A folder's picks can be shared among clones run side by side (--part K/N:
every N-th stretch of each folder, from the K-th), each clone with its own
journal; the journals' lines joined make the whole.

Like tools/mutants.py it builds in build/mutants, changes one file at a time
and puts it back however it ends; do not edit or build the clone while it
runs. Exit code 1 when a survivor has neither a test nor an explanation.
"""

import argparse
import json
import math
import os
import random
import re
import subprocess
import sys
import time
import types

sys.dont_write_bytecode = True

# ---------------------------------------------------------------------------
# The sweep, in one place.

# Folders, each a row of the report; a file counts in the longest folder
# that holds it (game/Game/GameEntityUI is not part of game/Game's row).
FOLDERS = (
    "game/Game",                # rules, scoring, results, the head-up shell
    "game/Game/GameEntityUI",   # the menu pages' entity wrappers
    "game/UI/UIPages",          # pages' timers, buttons and replies
    "engine/src/NPGUI",         # the readers of layouts and properties
    "server/LocalServer",       # records, medals, social answers
)
SEED = 77
# Budget. Of each kind a file has, one pick for every LINES_PER_PICK lines
# holding that kind, at least one and at most KIND_CAP; a pick that does
# not compile gives way to the next of its stretch, TRIES in all: about
# 2,200 picks of the 57,000 mutants the five folders have. Each pick runs
# the MOST_PROGRAMS nearest programs that hold its code, and when they all
# pass, the CONFIRM_PROGRAMS next nearest. Measured on the shared machine at
# --jobs 3: a killed mutant took 14 s, and a survivor 164 s when every
# program holding its code (up to 148) was rebuilt and run, 40 s with the
# nearest ten and 120 to 170 s with all the rest after them, which never
# killed one of the first thirty survivors. With twenty programs at most
# the sweep takes about half a day.
LINES_PER_PICK = 60
KIND_CAP = 3
TRIES = 3
MOST_PROGRAMS = 10
CONFIRM_PROGRAMS = 10

EXPLAINED = "tools/mutation-sweep-explained.txt"


def load_tool(root):
    """tools/mutants.py of the clone swept, as a module (no bytecode left
    behind in tools/)."""
    path = os.path.join(root, "tools", "mutants.py")
    module = types.ModuleType("mutants_tool")
    module.__file__ = path
    with open(path, encoding="utf-8") as f:
        exec(compile(f.read(), path, "exec"), module.__dict__)
    return module


# ---------------------------------------------------------------------------
# Picking

def folder_of(path):
    best = None
    for folder in FOLDERS:
        if path.startswith(folder.rstrip("/") + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best


def kind_budget(lines):
    """Picks of one kind in one file, by the number of lines holding it."""
    if lines == 0:
        return 0
    return max(1, min(KIND_CAP, math.ceil(lines / LINES_PER_PICK)))


def stretches_of_file(path, mutants, seed=SEED):
    """The stretches of one file: for each kind, kind_budget() even
    stretches of the lines holding it, each a list of TRIES candidates in
    the seed's order. Ordered by their first candidate's line."""
    by_kind = {}
    for mutant in mutants:
        by_kind.setdefault(mutant.kind, []).append(mutant)
    stretches = []
    for kind in sorted(by_kind):
        of_kind = by_kind[kind]
        lines = sorted(set(m.line for m in of_kind))
        count = kind_budget(len(lines))
        rng = random.Random("%s:%s:%s" % (seed, path, kind))
        for i in range(count):
            stretch = set(lines[i * len(lines) // count:(i + 1) * len(lines) // count])
            candidates = [m for m in of_kind if m.line in stretch]
            rng.shuffle(candidates)
            stretches.append(candidates[:TRIES])
    return sorted(stretches, key=lambda c: (c[0].line, c[0].index))


def pick(stretch, journal):
    """A stretch's pick: its first candidate not known to fail to compile
    (None when every one failed)."""
    for mutant in stretch:
        record = journal.get(key_of(mutant))
        if record is None or record["outcome"] != "did not compile":
            return mutant
    return None


def product_files(root, tool, folders):
    listed = subprocess.run(["git", "-C", root, "ls-files", "--"] + list(folders),
                            stdout=subprocess.PIPE, text=True, check=True).stdout.split()
    return sorted(p for p in listed if tool.mutable_path(p) and folder_of(p) in folders)


def sweep_stretches(root, tool, folders, seed=SEED):
    """{folder: (files, stretches)} for the folders asked."""
    result = {folder: ([], []) for folder in folders}
    for path in product_files(root, tool, folders):
        files, stretches = result[folder_of(path)]
        files.append(path)
        stretches.extend(stretches_of_file(path, tool.mutants_of_file(root, path), seed))
    return result


def part_of(stretches_by_folder, part):
    """The stretches of part (K, N): every N-th of each folder, from the
    K-th, so that N clones share each folder's picks evenly."""
    k, n = part
    return [s for _, stretches in stretches_by_folder.values() for i, s in enumerate(stretches) if i % n == k - 1]


def part_arg(text):
    match = re.fullmatch(r"([1-9]\d*)/([1-9]\d*)", text)
    if not match or int(match.group(1)) > int(match.group(2)):
        raise argparse.ArgumentTypeError("%r is not K/N with 1 <= K <= N" % text)
    return int(match.group(1)), int(match.group(2))


# ---------------------------------------------------------------------------
# The journal and the explanations

def key_of(mutant):
    """A mutant's key in the journal: its place and both forms of its lines."""
    if isinstance(mutant, dict):
        return (mutant["path"], mutant["line"], mutant["old"], mutant["new"])
    return (mutant.path, mutant.line, mutant.old, mutant.new)


def one_line(text):
    return " ".join(part.strip() for part in text.strip().split("\n"))


def read_journal(path):
    done = {}
    if not os.path.isfile(path):
        return done
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        for text in f:
            try:
                record = json.loads(text)
            except ValueError:
                continue        # a line cut short when a run was killed
            done[key_of(record)] = record
    return done


def follow_moved_lines(journal, stretches):
    """The journal with each record whose line moved (code added or taken
    out above it) found again: a candidate of the stretches that has no
    record of its own takes the record of its file with the same two lines,
    nearest its line number, that no candidate has by its own key."""
    candidates = [m for stretch in stretches for m in stretch]
    current = set(key_of(m) for m in candidates)
    orphans = {}
    for key, record in journal.items():
        if key not in current:
            orphans.setdefault((record["path"], record["old"], record["new"]), []).append(record)
    if not orphans:
        return journal
    followed = dict(journal)
    for mutant in sorted(candidates, key=lambda m: (m.path, m.line)):
        records = orphans.get((mutant.path, mutant.old, mutant.new))
        if key_of(mutant) in followed or not records:
            continue
        nearest = min(records, key=lambda r: abs(r["line"] - mutant.line))
        records.remove(nearest)
        followed[key_of(mutant)] = nearest
    return followed


def read_explanations(path):
    """[{path, line, old, new, why}] from the explanations file: blocks of

        path:line
          - the line as it stands
          + the line as the mutant writes it
          why: the reason it cannot change behaviour

    (lines of several are written as one, joined by spaces)."""
    entries = []
    if not os.path.isfile(path):
        return entries
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    current = None
    for number, text in enumerate(lines, 1):
        stripped = text.strip()
        if not stripped or stripped.startswith("#"):
            continue
        if not text.startswith(" "):
            place, _, line = stripped.rpartition(":")
            if not place or not line.isdigit():
                raise SystemExit("%s:%d: expected path:line" % (path, number))
            current = {"path": place, "line": int(line), "at": number}
            entries.append(current)
        elif current is None:
            raise SystemExit("%s:%d: a detail before any path:line" % (path, number))
        elif stripped.startswith("- "):
            current["old"] = stripped[2:].strip()
        elif stripped.startswith("+ "):
            current["new"] = stripped[2:].strip()
        elif stripped.startswith("why:"):
            current["why"] = stripped[4:].strip()
        else:
            raise SystemExit("%s:%d: expected '- ', '+ ' or 'why:'" % (path, number))
    for entry in entries:
        if not all(entry.get(k) for k in ("old", "new", "why")):
            raise SystemExit("%s:%d: %s:%d needs its '- ', '+ ' and 'why:' lines" %
                             (path, entry["at"], entry["path"], entry["line"]))
    return entries


def match_explanations(survivors, entries):
    """{survivor key: reason}, and the entries that explain no survivor.
    An entry explains the survivor of its file with the same two lines
    nearest its line number (lines move as the code around them changes)."""
    explained = {}
    unused = []
    for entry in entries:
        candidates = [s for s in survivors
                      if s["path"] == entry["path"] and one_line(s["old"]) == entry["old"]
                      and one_line(s["new"]) == entry["new"] and key_of(s) not in explained]
        if not candidates:
            unused.append(entry)
            continue
        best = min(candidates, key=lambda s: abs(s["line"] - entry["line"]))
        explained[key_of(best)] = entry["why"]
    return explained, unused


# ---------------------------------------------------------------------------
# The report

COLUMNS = ("folder", "files", "picked", "made", "killed", "survived", "explained", "untried", "killed of changing")


def tally(stretches_by_folder, journal, entries):
    """The report's rows, the survivors left (neither killed nor explained)
    and the explanations of no survivor, of the folders of the report only:
    an explanation of a folder not asked for is neither used nor judged."""
    entries = [e for e in entries if folder_of(e["path"]) in stretches_by_folder]
    rows = []
    left = []
    picked = {folder: [m for m in (pick(s, journal) for s in stretches) if m is not None]
              for folder, (_, stretches) in stretches_by_folder.items()}
    survivors = [journal[key_of(m)] for ms in picked.values() for m in ms
                 if key_of(m) in journal and journal[key_of(m)]["outcome"] in ("survived", "no test program")]
    explained, unused = match_explanations(survivors, entries)
    for folder, (files, stretches) in stretches_by_folder.items():
        counts = dict.fromkeys(("killed", "survived", "explained", "untried"), 0)
        for mutant in picked[folder]:
            record = journal.get(key_of(mutant))
            if record is None:
                counts["untried"] += 1
            elif record["outcome"] == "killed":
                counts["killed"] += 1
            elif record["outcome"] == "same code" or key_of(record) in explained:
                counts["explained"] += 1
            else:
                counts["survived"] += 1
                left.append(record)
        made = counts["killed"] + counts["survived"] + counts["explained"]
        changing = counts["killed"] + counts["survived"]
        share = "%.1f%%" % (100.0 * counts["killed"] / changing) if changing else "-"
        rows.append((folder, len(files), len(stretches), made, counts["killed"], counts["survived"],
                     counts["explained"], counts["untried"], share))
    return rows, left, unused


def table(rows):
    widths = [max(len(str(c)) for c in column) for column in zip(COLUMNS, *rows)]
    lines = ["| " + " | ".join(str(c).ljust(w) for c, w in zip(COLUMNS, widths)) + " |",
             "|" + "|".join("-" * (w + 2) for w in widths) + "|"]
    for row in rows:
        lines.append("| " + " | ".join(str(c).ljust(w) if i == 0 else str(c).rjust(w)
                                       for i, (c, w) in enumerate(zip(row, widths))) + " |")
    return "\n".join(lines)


def report(stretches_by_folder, journal, entries, out=None):
    out = out or sys.stdout
    rows, left, unused = tally(stretches_by_folder, journal, entries)
    out.write(table(rows) + "\n")
    out.write("(picked: one a stretch; made: killed + survived + explained, a pick that does not compile "
              "is not made; killed of changing: killed / (killed + survived))\n")
    if left:
        out.write("\nsurvivors with neither a test nor an explanation (%s's form):\n" % EXPLAINED)
        for record in sorted(left, key=lambda r: (r["path"], r["line"], r["new"])):
            out.write("%s:%d\n  - %s\n  + %s\n  why:%s\n" % (
                record["path"], record["line"], one_line(record["old"]), one_line(record["new"]),
                "" if record["outcome"] == "survived" else " (no test program builds it)"))
    for entry in unused:
        out.write("explains no survivor: %s:%d %s → %s\n" % (entry["path"], entry["line"], entry["old"], entry["new"]))
    return 1 if left or unused else 0


# ---------------------------------------------------------------------------
# Running

def run(root, tool, stretches, journal_path, options):
    """Runs the picks not yet in the journal through the tool's own run,
    recording each outcome as it ends; a pick that did not compile gives
    way to the next candidate of its stretch, in a further round."""
    build = os.path.join(root, tool.DEFAULT_BUILD)
    if os.path.isdir(build):
        mended = tool.Workspace(root, build).mend_leftover()
        if mended:
            print("restored %s, left mutated by an earlier run" % mended, flush=True)
    if "CCACHE_DIR" not in os.environ:
        cache = tool.compiler_cache_dir(root)
        if cache:
            os.environ["CCACHE_DIR"] = cache
    os.makedirs(build, exist_ok=True)
    lock = open(os.path.join(build, tool.LOCK_FILE), "w")
    try:
        tool.fcntl.flock(lock, tool.fcntl.LOCK_EX | tool.fcntl.LOCK_NB)
    except OSError:
        raise SystemExit("another mutation run uses %s" % build)

    started = time.monotonic()
    try_mutant = tool.try_mutant
    tool.nearness = tool.nearness_in(root)
    os.makedirs(os.path.dirname(journal_path), exist_ok=True)
    journal = open(journal_path, "a", encoding="utf-8", errors="surrogateescape")

    def recorded(runner, workspace, build_dir, mutant, entry, run_options):
        began = time.monotonic()
        outcome, detail = try_mutant(runner, workspace, build_dir, mutant, entry, run_options)
        if outcome == "survived" and run_options.most_programs:
            # The nearest passed: the next nearest decide.
            order = sorted(entry["programs"], key=lambda p: (tool.nearness(p, mutant.path, entry["users"]),
                                                             p.get("seconds", 0), p["target"]))
            rest = order[run_options.most_programs:run_options.most_programs + CONFIRM_PROGRAMS]
            if rest:
                every = argparse.Namespace(**dict(vars(run_options), most_programs=0))
                outcome, detail = try_mutant(runner, workspace, build_dir, mutant, dict(entry, programs=rest), every)
                if outcome == "killed":
                    detail += " (past the nearest %d)" % run_options.most_programs
        journal.write(json.dumps({"path": mutant.path, "line": mutant.line, "id": mutant.id,
                                  "kind": mutant.kind, "old": mutant.old, "new": mutant.new,
                                  "outcome": outcome, "detail": detail, "confirmed": True,
                                  "seconds": round(time.monotonic() - began, 1)}) + "\n")
        journal.flush()
        return outcome, detail

    tool.try_mutant = recorded
    configured = False
    try:
        for round_number in range(1, TRIES + 1):
            done = follow_moved_lines(read_journal(journal_path), stretches)
            picks = [m for m in (pick(s, done) for s in stretches) if m is not None]
            # A survivor of an earlier sweep's nearest programs alone is
            # run again.
            todo = [m for m in picks if key_of(m) not in done or
                    (done[key_of(m)]["outcome"] == "survived" and not
                     (done[key_of(m)].get("confirmed") or done[key_of(m)].get("every")))]
            if options.again:
                # Only the picks named, whatever the journal says of them.
                unknown = set(options.again) - set(m.id for m in picks)
                if unknown:
                    raise SystemExit("no pick of the folders asked is %s" % ", ".join(sorted(unknown)))
                todo = [m for m in picks if m.id in options.again] if round_number == 1 else []
            print("round %d: %d picks, %d in %s, %d to run" %
                  (round_number, len(picks), len(picks) - len(todo), os.path.relpath(journal_path, root),
                   len(todo)), flush=True)
            if not todo:
                break
            minutes = 0
            if options.minutes:
                minutes = options.minutes - (time.monotonic() - started) / 60
                if minutes <= 0:
                    break
            if not configured:
                tool.configure(root, build)
                configured = True
            run_options = argparse.Namespace(minutes=minutes, jobs=options.jobs, timeout=0, verbose=False,
                                             most_programs=MOST_PROGRAMS, programs=[])
            tool.run(root, build, todo, run_options)
    finally:
        tool.try_mutant = try_mutant
        journal.close()
        lock.close()


def main(argv=None):
    parser = argparse.ArgumentParser(
        prog="mutation-sweep.py", description=__doc__.split("\n\n")[0],
        formatter_class=argparse.RawDescriptionHelpFormatter, epilog="\n\n".join(__doc__.split("\n\n")[1:]))
    parser.add_argument("--folder", action="append", default=[], choices=FOLDERS,
                        help="only this folder of the sweep (repeatable; all by default)")
    parser.add_argument("--list", action="store_true", help="print the picks (of --part) and a count per folder, run none")
    parser.add_argument("--report", action="store_true", help="print the table of the journal, run none")
    parser.add_argument("--journal", help="the outcomes' file (build/mutants/sweep-<commit>.jsonl)")
    parser.add_argument("--jobs", type=int, default=3, help="build jobs and programs run at once (3)")
    parser.add_argument("--minutes", type=float, default=0, help="start no mutant after M minutes")
    parser.add_argument("--again", action="append", default=[], metavar="ID",
                        help="run this pick again whatever the journal says (repeatable; its new line counts)")
    parser.add_argument("--part", type=part_arg, default=(1, 1),
                        help="run only part K of N of each folder's picks (K/N; the report still reads all)")
    options = parser.parse_args(argv)

    root = subprocess.run(["git", "rev-parse", "--show-toplevel"], stdout=subprocess.PIPE,
                          text=True, check=True).stdout.strip()
    tool = load_tool(root)
    folders = [f for f in FOLDERS if not options.folder or f in options.folder]
    stretches_by_folder = sweep_stretches(root, tool, folders)
    journal_path = os.path.abspath(options.journal) if options.journal else None
    if not journal_path:
        commit = subprocess.run(["git", "-C", root, "rev-parse", "--short=12", "HEAD"], stdout=subprocess.PIPE,
                                text=True, check=True).stdout.strip()
        journal_path = os.path.join(root, tool.DEFAULT_BUILD, "sweep-%s.jsonl" % commit)
    if options.list:
        journal = follow_moved_lines(read_journal(journal_path),
                                     [s for _, stretches in stretches_by_folder.values() for s in stretches])
        for mutant in (pick(s, journal) for s in part_of(stretches_by_folder, options.part)):
            if mutant is not None:
                print("%-60s %-10s %s → %s" % (mutant.id, mutant.kind, one_line(mutant.old), one_line(mutant.new)))
        for folder, (files, stretches) in stretches_by_folder.items():
            print("%s: %d picks in %d files" % (folder, len(stretches), len(files)))
        return 0
    if not options.report:
        stretches = part_of(stretches_by_folder, options.part)
        run(root, tool, stretches, journal_path, options)
        print("")
    print("sweep %s: seed %d, a pick per %d lines of a kind (1 to %d), the %d nearest programs and %d more" %
          (os.path.relpath(journal_path, root), SEED, LINES_PER_PICK, KIND_CAP, MOST_PROGRAMS, CONFIRM_PROGRAMS))
    every = [s for _, stretches in stretches_by_folder.values() for s in stretches]
    return report(stretches_by_folder, follow_moved_lines(read_journal(journal_path), every),
                  read_explanations(os.path.join(root, EXPLAINED)))


if __name__ == "__main__":
    try:
        sys.exit(main())
    except KeyboardInterrupt:
        sys.exit(130)
    except Exception as error:          # the tool's own Stop and Fail
        if type(error).__name__ == "Stop":
            print("mutation-sweep.py: stopped by %s; files restored" % error, file=sys.stderr)
            sys.exit(130)
        if type(error).__name__ == "Fail":
            print("mutation-sweep.py: %s" % error, file=sys.stderr)
            sys.exit(2)
        raise
