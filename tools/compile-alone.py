#!/usr/bin/env python3
"""Compiles each changed source alone, as a build without unity files does.

A unity build (LUMORA_UNITY, every CI build) compiles the sources of a target
as one translation unit, so a source that uses a header it does not include
still compiles when an earlier source of its unity file included it; the
default configure and the README's other builds compile one object per
source and stop there. This check compiles every C and C++ source changed on
this branch, each on its own, with the flags the sanitizer build gives it
(build/test/compile_commands.json; a source inside a unity file takes the
unity file's flags) but without the tests' precompiled header, which GCC's
builds lack (a test source then gets no header it does not include, nor one
before its own: Xlib's macros ahead of GoogleTest break it), and with
warnings as errors, checking syntax only.

Changed means changed since the merge base with main (main or origin/main);
on main itself, or without a main, the last commit's changes. The last
commit's sources go first. A run stops starting compiles once its time
budget is spent and says how many sources it left unchecked.

    python3 tools/compile-alone.py [--build DIR] [--base REF] [--budget SECONDS] [--jobs N] [--all] [FILE...]

    --build DIR       the build folder whose compile_commands.json gives the
                      flags (default build/test; configured as tools/test.sh
                      configures it when it has none)
    --base REF        compare with REF instead of the merge base
    --budget SECONDS  wall time after which no further compile starts
                      (default 90; 0 for none)
    --jobs N          compiles at once (default: the cores this process may use)
    --all             every source of the compile database, not the changed
    FILE...           these sources only

Exits 1 when a source does not compile alone, 2 when it cannot run.
"""

import argparse
import json
import os
import re
import shlex
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".cxx")
UNITY_FILE = re.compile(r"/Unity/unity_\d+_(c|cxx)\.(c|cxx)$")
UNITY_INCLUDE = re.compile(r'^#include "([^"]+)"', re.MULTILINE)


def git(root, *args):
    result = subprocess.run(["git", "-C", root, *args], capture_output=True, text=True)
    return result.stdout.strip() if result.returncode == 0 else None


def base_commit(root):
    """The commit the branch's changes are measured from, or None."""
    head = git(root, "rev-parse", "--verify", "HEAD")
    for ref in ("main", "origin/main"):
        if git(root, "rev-parse", "--verify", "--quiet", ref + "^{commit}") is None:
            continue
        base = git(root, "merge-base", "HEAD", ref)
        if base and base != head:
            return base
        break
    return git(root, "rev-parse", "--verify", "--quiet", "HEAD~1^{commit}")


def changed_files(root, base):
    """Sources changed since base (working tree included), the last commit's first."""
    if base is None:
        return []
    listed = git(root, "diff", "--name-only", "--diff-filter=AMR", base) or ""
    last = set((git(root, "diff", "--name-only", "--diff-filter=AMR", "HEAD~1") or "").split())
    files = [f for f in listed.split("\n") if f.endswith(SOURCE_SUFFIXES)]
    return sorted(files, key=lambda f: (f not in last, f))


def load_database(build):
    """Each source's compile command: its own entry, or its unity file's."""
    path = os.path.join(build, "compile_commands.json")
    with open(path, encoding="utf-8") as f:
        entries = json.load(f)
    commands = {}
    for entry in entries:
        source = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        words = entry.get("arguments") or shlex.split(entry["command"])
        if UNITY_FILE.search(source):
            try:
                with open(source, encoding="utf-8") as f:
                    included = UNITY_INCLUDE.findall(f.read())
            except OSError:
                continue
            for member in included:
                commands.setdefault(os.path.normpath(member), (entry["directory"], words, source))
        else:
            commands[source] = (entry["directory"], words, source)
    return commands


def alone_command(words, unit, source):
    """The compile of source alone: syntax only, warnings as errors."""
    out = []
    skip = 0
    for i, word in enumerate(words):
        if skip:
            skip -= 1
            continue
        if word in ("-o", "-MF", "-MT", "-MQ"):
            skip = 1
            continue
        if word in ("-c", "-MD", "-MMD"):
            continue
        # The tests' precompiled header, and its text form that the
        # following -include names: a default build (GCC) has none, so a
        # source gets only what it includes, in its own order.
        if word == "-Xclang" and i + 3 < len(words) and words[i + 1] in ("-include-pch", "-include") \
                and words[i + 2] == "-Xclang":
            skip = 3
            continue
        if os.path.normpath(word) == unit:
            continue
        out.append(word)
    return out + ["-Werror", "-fsyntax-only", source]


def configure(root, build):
    script = "source tools/builds.sh && configure_test >/dev/null"
    if os.path.abspath(build) != os.path.join(root, "build", "test"):
        raise SystemExit(f"{build} has no compile_commands.json")
    subprocess.run(["bash", "-c", script], cwd=root, check=True)


def main():
    parser = argparse.ArgumentParser(add_help=True)
    parser.add_argument("--build", default=None)
    parser.add_argument("--base", default=None)
    parser.add_argument("--budget", type=float, default=90.0)
    parser.add_argument("--all", action="store_true")
    parser.add_argument("--jobs", type=int, default=0)
    parser.add_argument("files", nargs="*")
    args = parser.parse_args()

    root = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
    build = os.path.abspath(args.build or os.path.join(root, "build", "test"))
    if not os.path.exists(os.path.join(build, "compile_commands.json")):
        configure(root, build)
    commands = load_database(build)

    if args.files:
        sources = [os.path.normpath(os.path.abspath(f)) for f in args.files]
    elif args.all:
        sources = sorted(s for s in commands if s.startswith(root + os.sep) and s.endswith(SOURCE_SUFFIXES))
    else:
        base = args.base or base_commit(root)
        if base is None:
            print("compile-alone: no commit to compare with; nothing checked")
            return 0
        sources = [os.path.join(root, f) for f in changed_files(root, base)]

    # Sources of no target of this build (a fuzz harness outside it, a
    # removed file) have no flags here.
    unknown = [s for s in sources if s not in commands]
    sources = [s for s in sources if s in commands]
    for s in unknown:
        print(f"compile-alone: {os.path.relpath(s, root)}: not compiled by {os.path.relpath(build, root)}, skipped")

    start = time.monotonic()
    failures = []
    checked = [0]

    def compile_one(source):
        if args.budget > 0 and time.monotonic() - start > args.budget:
            return None
        directory, words, unit = commands[source]
        result = subprocess.run(alone_command(words, unit, source), cwd=directory, capture_output=True,
                                encoding="utf-8", errors="replace")
        checked[0] += 1
        return result

    jobs = args.jobs if args.jobs > 0 else max(1, len(os.sched_getaffinity(0)))
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        for source, result in zip(sources, pool.map(compile_one, sources)):
            if result is not None and result.returncode != 0:
                failures.append(source)
                print(f"==== {os.path.relpath(source, root)} does not compile alone:")
                print((result.stdout + result.stderr).rstrip(), flush=True)

    left = len(sources) - checked[0]
    took = time.monotonic() - start
    print(f"compile-alone: {checked[0]} source(s) compiled alone in {took:.0f} s, {len(failures)} failed"
          + (f", {left} left unchecked (budget {args.budget:.0f} s)" if left else ""))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
