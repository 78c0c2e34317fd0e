#!/usr/bin/env python3
"""Fails when a port of the game has no row in the wiring table, or an
operation that is not pure.

A port (game/Common/InstalledPort.h) is how a lower part of the game asks or
tells an upper one: a class `class P : public InstalledPort<P, QuietP>`
whose operations are pure, the quiet class beside it answering while
nothing is installed. The game installs each port's answer in one table,
game/Game/GamePorts.cpp, one row a port:

    Answered<P, GameP>("P"),

A port left out of the table compiles, and in the running game its quiet
object answers: a join that does nothing. An operation with a body is a
default that a new answer may leave unanswered. This check reads the
sources, without a build, and finds both:

  - a port with no row, or with two, or a row of a class that is no port,
    or whose name text is not the port's;
  - a virtual operation of a port that is not `= 0` (the destructor aside).

    python3 tools/port-rows.py [ROOT]

Prints each finding as `file:line: what` and exits 1 when there is one.
"""

import os
import re
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "common"))
from tracked_files import tracked_files  # noqa: E402

TABLE = "game/Game/GamePorts.cpp"
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
# Where the program's sources live (tests install doubles of their own).
SKIPPED = ("tests/", "bench/", "fuzz/", "build/")

PORT = re.compile(r"^\s*class\s+(\w+)\s*(?:final\s*)?:\s*public\s+(?:\w+::)*InstalledPort\s*<\s*(\w+)\s*,\s*(\w+)\s*>",
                  re.MULTILINE)
ROW = re.compile(r"Answered\s*<\s*(?:\w+::)*(\w+)\s*,\s*(?:\w+::)*(\w+)\s*>\s*\(\s*\"([^\"]*)\"\s*\)")


def strip_comments(text):
    """The text with comments and strings blanked, lines kept."""
    def blank(m):
        return re.sub(r"[^\n]", " ", m.group(0))
    return re.sub(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"', blank, text, flags=re.S)


def class_body(text, start):
    """(open, close) offsets of the braces of the class declared at start."""
    open_ = text.find("{", start)
    if open_ < 0:
        return None
    depth = 0
    for i in range(open_, len(text)):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                return open_, i
    return None


def impure_operations(code, body):
    """[(offset, declaration)] of the virtual operations of a class body
    that are not pure, its destructor aside."""
    open_, close = body
    inner = code[open_ + 1:close]
    found = []
    depth = 0
    i = 0
    statement_start = 0
    while i < len(inner):
        c = inner[i]
        if c == "{":
            if depth == 0:
                decl = inner[statement_start:i]
                if re.search(r"\bvirtual\b", decl) and "~" not in decl:
                    found.append((open_ + 1 + statement_start, " ".join(decl.split())))
            depth += 1
        elif c == "}":
            depth -= 1
            if depth == 0:
                statement_start = i + 1
        elif c == ";" and depth == 0:
            decl = inner[statement_start:i]
            if re.search(r"\bvirtual\b", decl) and "~" not in decl and not re.search(r"=\s*0\s*$", decl):
                found.append((open_ + 1 + statement_start, " ".join(decl.split())))
            statement_start = i + 1
        elif c == ":" and depth == 0 and re.search(r"\b(public|protected|private)\s*$", inner[statement_start:i]):
            statement_start = i + 1
        i += 1
    return found


def check(root):
    findings = []
    ports = {}  # name -> (path, line)
    for path in tracked_files(root):
        if not path.endswith(SOURCE_SUFFIXES) or path.startswith(SKIPPED):
            continue
        full = os.path.join(root, path)
        if not os.path.isfile(full):
            continue
        with open(full, encoding="utf-8", errors="replace") as f:
            text = f.read()
        code = strip_comments(text)
        for m in PORT.finditer(code):
            name, first, _ = m.groups()
            line = code.count("\n", 0, m.start(1)) + 1
            if first != name:
                findings.append((path, line, "port %s names %s as itself in InstalledPort<...>" % (name, first)))
            ports[name] = (path, line)
            body = class_body(code, m.end())
            if body is None:
                continue
            for offset, decl in impure_operations(code, body):
                findings.append((path, code.count("\n", 0, offset) + 1 + decl_lead(code, offset),
                                 "port %s: operation with a default, not pure: %s" % (name, decl)))
    table = os.path.join(root, TABLE)
    rows = {}
    if not os.path.isfile(table):
        findings.append((TABLE, 1, "the wiring table is missing"))
    else:
        with open(table, encoding="utf-8") as f:
            text = f.read()
        code = strip_comments(text)
        for m in ROW.finditer(text):
            if code[m.start()] != text[m.start()]:
                continue  # in a comment
            port, answer, label = m.groups()
            line = text.count("\n", 0, m.start()) + 1
            if port in rows:
                findings.append((TABLE, line, "port %s has a second row (the first at line %d)" % (port, rows[port])))
                continue
            rows[port] = line
            if port not in ports:
                findings.append((TABLE, line, "row of %s, which is no port (InstalledPort) of the game" % port))
            if label != port:
                findings.append((TABLE, line, "row of %s named \"%s\"" % (port, label)))
    for name, (path, line) in sorted(ports.items()):
        if name not in rows:
            findings.append((path, line, "port %s has no row in %s: its quiet object answers in the running game"
                             % (name, TABLE)))
    return ports, rows, findings


def decl_lead(code, offset):
    """Lines of blank lead between a statement's start and its first word."""
    lead = code[offset:]
    return len(lead) - len(lead.lstrip()) and lead[:len(lead) - len(lead.lstrip())].count("\n")


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    ports, rows, findings = check(os.path.abspath(root))
    for path, line, what in sorted(findings):
        print("%s:%d: %s" % (path, line, what))
    if findings:
        print("port-rows: a port above is not answered in the running game, or answers by default")
        return 1
    print("port-rows: %d ports, each with its row in %s and every operation pure" % (len(ports), TABLE))
    return 0


if __name__ == "__main__":
    sys.exit(main())
