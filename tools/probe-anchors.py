#!/usr/bin/env python3
"""Fails when a walk waits for a probe line that ends in a number left open.

The walks (tools/e2e.sh, tools/e2e-failures.sh, bench/game_perf.sh) wait for
the game's probe lines with grep, which matches a line's beginning: a probe
"text CountPB_Label 3" is also met by "text CountPB_Label 39", and the step
then goes on at 39 where it claims 3. A probe that ends in a number must say
where the number ends: "3$" (the line ends there), "3 " or "3\\b".

Read are the probe lines of the walk's steps (the third field of each line
under tools/e2e-steps/, each of its lines where it names several: LINE &&
LINE) and, in the walk scripts, every quoted pattern that
begins a line's match ("^probe: ", as grep and awk are given it) and every
pattern handed to a wait_for or wait_step. A pattern that ends in a digit,
or in a variable that may hold one after text of its own ("score $x"), is
reported with its file and line; a pattern that is a variable alone is the
caller's, checked where the caller writes it.

    python3 tools/probe-anchors.py [ROOT]

Prints each fault and exits 1 when there is one; runs in a fraction of a
second, without a build.
"""

import os
import re
import sys

STEPS = "tools/e2e-steps"
SCRIPTS = ("tools/e2e.sh", "tools/e2e-failures.sh", "tools/common/e2e-window.sh", "bench/game_perf.sh")

# A quoted word of a shell line: "..." (with its escapes) or '...'.
QUOTED = re.compile(r'"((?:[^"\\]|\\.)*)"|\'([^\']*)\'')
# A call that waits for a probe line: its patterns are the quoted words
# after the name (the log comes first where the script passes one).
WAIT_CALL = re.compile(r"\b(wait_for|wait_step)\s+(.*)")
# A pattern matched from a probe line's start, in grep (^probe: ) or awk
# (/^probe: .../).
ANCHORED = re.compile(r"(/?)\^probe: ")
# A pattern that is a variable alone: the caller's.
WHOLE_VARIABLE = re.compile(r"^(?:\$[A-Za-z_][A-Za-z0-9_]*|\$\{[^}]*\}|\$[0-9])$")
# A pattern's open end: a digit, or a shell variable (which may hold one).
OPEN_END = re.compile(r"(?:[0-9]|\$[A-Za-z_][A-Za-z0-9_]*|\$\{[^}]*\})$")


def open_number(pattern):
    """Whether a probe pattern ends in a number (or a variable) that a
    longer number would also match: no `$`, space or word boundary after
    it. A digit inside a bracket expression ([0-9]) is the pattern's own
    choice of any digit, and is left alone."""
    if pattern.endswith("]"):
        return False
    return bool(OPEN_END.search(pattern))


def step_faults(path, text):
    faults = []
    for number, line in enumerate(text.split("\n"), 1):
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        fields = line.split("|")
        if len(fields) < 3:
            continue
        # A step may wait for several lines: LINE && LINE.
        for probe in fields[2].split(" && "):
            if open_number(probe):
                faults.append((path, number, probe))
    return faults


def script_faults(path, text):
    faults = []
    for number, line in enumerate(text.split("\n"), 1):
        code = line.split(" #", 1)[0] if not line.lstrip().startswith("#") else ""
        if not code:
            continue
        patterns = []
        # A match from the line's start: each "^probe: " of the line, a
        # grep pattern up to its closing quote or the next alternative
        # (\|), an awk one (/^probe: .../) up to its closing slash.
        for m in ANCHORED.finditer(code):
            piece = code[m.end():]
            if m.group(1):
                piece = re.split(r"(?<!\\)/", piece, 1)[0]
            else:
                piece = re.split(r"(?<!\\)[\"']|\\\|", piece, 1)[0]
            patterns.append(piece)
        wait = WAIT_CALL.search(code)
        if wait:
            # The pattern is the first quoted word that is more than a
            # variable (the step's name and the log come first where the
            # script passes them).
            for m in QUOTED.finditer(wait.group(2)):
                word = m.group(1) if m.group(1) is not None else m.group(2)
                if not WHOLE_VARIABLE.match(word):
                    patterns.append(word)
                    break
        for pattern in patterns:
            if not WHOLE_VARIABLE.match(pattern) and open_number(pattern):
                faults.append((path, number, pattern))
    return faults


def faults_in(root):
    faults = []
    steps = os.path.join(root, STEPS)
    if os.path.isdir(steps):
        for name in sorted(os.listdir(steps)):
            if name.endswith(".txt") or name.endswith(".draft"):
                path = os.path.join(STEPS, name)
                with open(os.path.join(root, path), encoding="utf-8") as f:
                    faults += step_faults(path, f.read())
    for path in SCRIPTS:
        full = os.path.join(root, path)
        if os.path.isfile(full):
            with open(full, encoding="utf-8") as f:
                faults += script_faults(path, f.read())
    return faults


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    faults = faults_in(root)
    for path, number, pattern in faults:
        print("%s:%d: the probe '%s' ends in a number left open: a longer number matches it too "
              "(end it with $, a space or \\b)" % (path, number, pattern))
    if faults:
        print("probe-anchors: %d open probe(s)" % len(faults))
        return 1
    print("probe-anchors: every probe that ends in a number says where it ends")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
