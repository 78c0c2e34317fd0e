#!/usr/bin/env python3
"""Mutation check: one-line breaks of changed code, and whether a test fails.

Each mutant is one slip made in one statement of product code: a
comparison flipped or shifted by one, `&&` and `||` swapped, a condition or
one operand of it forced true or false, a statement (a call, an assignment)
dropped, a number, a truth or a returned value changed, `std::min`,
`std::max` or `std::clamp` reduced to one side or its bound moved by one,
two neighbouring arguments or fields swapped. A statement, a call or a
condition written over several lines is one unit: its continuation lines
are mutated with it. A row of a table (a braced initialiser among rows) is
dropped, or a field of it takes the value the neighbouring row has there.
SQL in string literals (a statement begun by SELECT, INSERT, UPDATE,
DELETE, REPLACE or WITH in capitals, over adjacent literals) gets its own
slips: a
comparison flipped or shifted by one, AND and OR swapped, a NOT dropped, a
compared column replaced by another of the statement, a LIMIT moved by one,
a number changed, MIN and MAX swapped, an order reversed, neighbouring
selected columns or inserted values swapped. For each, alone, the test
programs that link the file are rebuilt and run whole; a mutant that every
one of them passes has survived: no test guards that line against that
slip. Comments, other strings, preprocessor lines, traces, assertions and
test sources are left alone.

    python3 tools/mutants.py                      # lines changed since main
    python3 tools/mutants.py --since 8ca13be3     # lines changed since a commit
    python3 tools/mutants.py --files game/Game/Foo.cpp:10-40 engine/src/X.h
    python3 tools/mutants.py --list               # show the mutants, run none
    python3 tools/mutants.py --only game/Game/Foo.cpp:31:2

Run it from the root (or any folder) of the clone to check: the changed
lines come from `git diff` there, against the merge base with `--base`
(main) by default, uncommitted changes and new files included.

Budget: `--max N` mutants, `--per-file K` a file, `--minutes M` (no mutant
starts after M minutes). The picks are spread: every file gets one mutant
before any file gets two, and within a file every changed line one before
any line two, a line's bounds (a comparison shifted by one, a bound or a
LIMIT moved by one) before its other mutants; the order is fixed by
`--seed`, so a run can be repeated.

Builds go to a folder of their own (`build/mutants`: Debug, no sanitizers,
no unity sources, so a mutant recompiles one object), configured when
missing. The test programs are those CTest runs; each is first built and
run unmutated (a program that fails then is left out and named). A mutant's
programs run nearest first (one with a test named for the file, then those
whose tests include it and name its class, those that include it, those
mirroring its folder: nearness_in), a few at once (`--jobs`), each with a
time-out, until one fails. GoogleTest programs stop at their first failing case.

Every file is restored however the run ends (an error, Ctrl-C, SIGTERM);
a run killed outright (SIGKILL) is mended at the next start from the copy
kept in the build folder. Do not edit or build the clone while it runs.

Prints each survivor as `file:line old → new`, then the counts; exits 1
when a mutant survived (or no test program builds its file), 2 on an error.
"""

import argparse
import fcntl
import fnmatch
import hashlib
import json
import os
import random
import re
import shlex
import signal
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

SOURCE_EXTENSIONS = (".cpp", ".cc", ".cxx", ".c", ".h", ".hpp", ".hh", ".inl")
HEADER_EXTENSIONS = (".h", ".hpp", ".hh", ".inl")
# Never mutated: tests and what only serves them or the build.
SKIPPED_TREES = ("tests/", "bench/", "fuzz/", "externals/", "tools/", "cmake/", "build/")

DEFAULT_BUILD = "build/mutants"
CONFIGURE = ["-G", "Ninja", "-DCMAKE_BUILD_TYPE=Debug",
             "-DCMAKE_C_COMPILER=clang", "-DCMAKE_CXX_COMPILER=clang++", "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON",
             "-DLUMORA_TESTS=ON", "-DLUMORA_SANITIZE=OFF", "-DLUMORA_TSAN=OFF",
             "-DLUMORA_UNITY=OFF", "-DLUMORA_FUZZ=OFF", "-DLUMORA_BENCH=OFF"]

STATE_FILE = ".mutants-journal.json"     # the file being mutated, while it is
BACKUP_DIR = ".mutants-backup"
BASELINE_FILE = ".mutants-baseline.json"
LOG_DIR = ".mutants-logs"
LOCK_FILE = ".mutants.lock"

KEYWORDS = {"if", "else", "while", "for", "do", "switch", "case", "return", "sizeof", "alignof",
            "decltype", "catch", "throw", "new", "delete", "goto", "static_assert", "typeid",
            "co_return", "co_await", "co_yield", "defined", "operator", "template", "typename",
            "using", "namespace", "default", "break", "continue", "noexcept", "static_cast",
            "dynamic_cast", "const_cast", "reinterpret_cast", "alignas", "explicit"}

# Lines left alone: debug-only traces and assertions (no behaviour in a
# release build), compile-time checks and operator declarations.
QUIET_LINE = re.compile(r"\bDebug::(?:Trace\w*|Assert)\s*\(|\bstatic_assert\b|\boperator\b|\bassert\s*\(")


class Stop(Exception):
    """A signal asked the run to end; files are restored on the way out."""


class Fail(Exception):
    """An error that ends the run with a message (exit 2)."""


# ---------------------------------------------------------------------------
# Reading C++ lines: comments and literals masked

def mask_source(text):
    """The file's lines with comments blanked and string and character
    literals' contents blanked (quotes kept), each the same length as the
    original, and a flag per line: preprocessor (or continued from one)."""
    out = []
    flags = []
    state = "code"          # code, block, string, char, raw
    raw_end = ""
    pp_continues = False
    for line in text.split("\n"):
        masked = list(line)
        stripped = line.lstrip()
        pp = pp_continues or (state == "code" and stripped.startswith("#"))
        i = 0
        n = len(line)
        while i < n:
            c = line[i]
            if state == "code":
                if line.startswith("//", i):
                    for j in range(i, n):
                        masked[j] = " "
                    break
                if line.startswith("/*", i):
                    masked[i] = masked[i + 1] = " "
                    state = "block"
                    i += 2
                    continue
                raw = re.match(r'(?:u8|u|U|L)?R"([^()\\\s]{0,16})\(', line[i:])
                if raw and (i == 0 or not (line[i - 1].isalnum() or line[i - 1] == "_")):
                    start = i + raw.end()
                    raw_end = ")" + raw.group(1) + '"'
                    state = "raw"
                    i = start
                    continue
                if c == '"':
                    state = "string"
                elif c == "'" and not (i > 0 and line[i - 1].isalnum() and _in_number(line, i)):
                    state = "char"
                i += 1
                continue
            if state == "block":
                end = line.find("*/", i)
                stop = n if end < 0 else end + 2
                for j in range(i, stop):
                    masked[j] = " "
                if end >= 0:
                    state = "code"
                i = stop
                continue
            if state == "raw":
                end = line.find(raw_end, i)
                stop = n if end < 0 else end
                for j in range(i, stop):
                    masked[j] = " "
                if end >= 0:
                    state = "code"
                    i = end + len(raw_end)
                else:
                    i = n
                continue
            # string or char literal
            quote = '"' if state == "string" else "'"
            if c == "\\":
                masked[i] = " "
                if i + 1 < n:
                    masked[i + 1] = " "
                i += 2
                continue
            if c == quote:
                state = "code"
            else:
                masked[i] = " "
            i += 1
        if state in ("string", "char"):
            state = "code"      # an unterminated literal ends with its line
        pp_continues = pp and line.endswith("\\")
        out.append("".join(masked))
        flags.append(pp)
    return out, flags


def _in_number(line, i):
    """Whether the quote at i is a digit separator (1'000) rather than a
    character literal."""
    j = i - 1
    while j >= 0 and (line[j].isalnum() or line[j] in "'."):
        j -= 1
    return line[j + 1].isdigit()


# ---------------------------------------------------------------------------
# Making mutants of one line

NUMBER = re.compile(r"(?<![\w.'])(0[xX][0-9A-Fa-f']+|\d[\d']*\.?\d*(?:[eE][+-]?\d+)?|\.\d+(?:[eE][+-]?\d+)?)([uUlLfF]*)(?![\w.'])")
RELATIONAL = re.compile(r"(?<=\s)(<=|>=|<|>)(?=\s)")
EQUALITY = re.compile(r"(?<![=!<>])(==|!=)(?!=)")
LOGICAL = re.compile(r"(?<=\s)(&&|\|\|)(?=\s)")
CONTROL = re.compile(r"\b(if|while)\s*\(")
CALL_OPEN = re.compile(r"([A-Za-z_]\w*)\s*(?:<[^<>()]*>)?\s*\(")
LVALUE = r"(?:\*\s*)?(?:this->)?[A-Za-z_]\w*(?:(?:::|\.|->)[A-Za-z_]\w*|\[[^\]]*\])*"
CALL_STATEMENT = re.compile(r"^((?:[A-Za-z_]\w*\s*(?:::|\.|->)\s*)*[A-Za-z_]\w*)\s*\((.*)\)\s*;$", re.S)
ASSIGN_STATEMENT = re.compile(r"^" + LVALUE + r"\s*(?:[-+*/%&|^]|<<|>>)?=(?!=).*;$", re.S)
STEP_STATEMENT = re.compile(r"^(?:(?:\+\+|--)\s*" + LVALUE + r"|" + LVALUE + r"\s*(?:\+\+|--))\s*;$")
SIMPLE_ARGUMENT = re.compile(
    r"^[&*]?\s*(?:(?:this->)?[A-Za-z_]\w*(?:(?:::|\.|->)[A-Za-z_]\w*)*(?:\(\s*\))?"
    r"|-?(?:0[xX][0-9A-Fa-f]+|\d[\d.]*)[uUlLfF]*|\"[^\"]*\"|'[^']*')$")
BOOLEAN_NAME = re.compile(r"^!?\s*(?:this->)?(?:m_)?(?:b[A-Z]\w*|(?:is|has|can|should|was)[A-Z_]\w*|(?:Is|Has|Can|Should|Was)[A-Z]\w*(?:\(.*\))?)$")
FLIP = {"<": ">=", "<=": ">", ">": "<=", ">=": "<", "==": "!=", "!=": "=="}
SHIFT = {"<": "<=", "<=": "<", ">": ">=", ">=": ">"}


# Kinds of mutant that move a bound by one: picked first within a line.
BOUND_NOTES = re.compile(r"^(?:<=? → <=?|>=? → >=?|bound |LIMIT |SQL (?:<=?|>=?) → (?:<=?|>=?)$)")


class Mutant:
    """One slip: the lines from `line` (1-based) that read `old` read `new`
    instead (either may hold several lines, joined by newlines)."""

    __slots__ = ("path", "line", "index", "kind", "old", "new", "note")

    def __init__(self, path, line, kind, old, new, note):
        self.path, self.line, self.kind = path, line, kind
        self.old, self.new, self.note = old, new, note
        self.index = 0

    @property
    def id(self):
        return "%s:%d:%d" % (self.path, self.line, self.index)

    @property
    def lines(self):
        """The 1-based lines the slip changes."""
        return range(self.line, self.line + self.old.count("\n") + 1)

    @property
    def bound(self):
        return bool(BOUND_NOTES.match(self.note))

    def shown(self):
        return "%s:%d %s → %s" % (self.path, self.line, one_line(self.old), one_line(self.new))


def one_line(text):
    """A text of several lines as one, for a report."""
    return re.sub(r"\s*\n\s*", " ", text.strip())


def matching_paren(masked, open_at):
    """Index of the bracket closing the one at open_at, on the same line, or -1."""
    depth = 0
    pairs = {"(": ")", "[": "]", "{": "}"}
    stack = []
    for i in range(open_at, len(masked)):
        c = masked[i]
        if c in pairs:
            stack.append(pairs[c])
            depth += 1
        elif c in ")]}":
            if not stack or stack.pop() != c:
                return -1
            depth -= 1
            if depth == 0:
                return i
    return -1


def top_level_split(masked, start, end, separator):
    """Spans (a, b) of masked[start:end] split at separator outside brackets.
    A separator with a space on each side (" && ") matches the operator
    between any white space, a line break included."""
    spans = []
    depth = 0
    i = start
    begin = start
    core = separator.strip()
    spaced = core != separator
    while i < end:
        c = masked[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif depth == 0 and spaced and masked.startswith(core, i) and i > start and masked[i - 1].isspace() \
                and i + len(core) < end and masked[i + len(core)].isspace():
            spans.append((begin, i))
            i += len(core)
            begin = i
            continue
        elif depth == 0 and not spaced and masked.startswith(separator, i):
            spans.append((begin, i))
            i += len(separator)
            begin = i
            continue
        i += 1
    spans.append((begin, end))
    return spans


def trim(masked, a, b):
    while a < b and masked[a].isspace():
        a += 1
    while b > a and masked[b - 1].isspace():
        b -= 1
    return a, b


def condition_leaves(masked, a, b, parent, out):
    """Operands of a chain of && and || in masked[a:b], with the truth that
    keeps the rest of the chain deciding (true under &&, false under ||)."""
    a, b = trim(masked, a, b)
    if a >= b:
        return
    for separator, truth in ((" || ", "false"), (" && ", "true")):
        parts = top_level_split(masked, a, b, separator)
        if len(parts) > 1:
            for pa, pb in parts:
                condition_leaves(masked, pa, pb, truth, out)
            return
    if parent is not None:
        out.append((a, b, parent))


def ternary_condition(masked, a, b):
    """(start, end) of the condition before a top-level `?` in masked[a:b]."""
    depth = 0
    for i in range(a, b):
        c = masked[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == "?" and depth == 0 and masked[i - 1:i] == " ":
            return trim(masked, a, i)
    return None


def expression_spans(masked):
    """Spans holding a boolean expression: if/while conditions (kind, a, b)."""
    spans = []
    for m in CONTROL.finditer(masked):
        open_at = m.end() - 1
        close = matching_paren(masked, open_at)
        if close > 0:
            spans.append((m.group(1), open_at + 1, close))
    r = re.search(r"\breturn\s+(?=\S)", masked)
    if r:
        end = masked.rfind(";")
        if end > r.end():
            spans.append(("return", r.end(), end))
    a = re.match(r"^\s*(?:[\w:<>,*& ]+\s)?" + LVALUE + r"\s*=(?!=)\s*", masked)
    if a:
        end = masked.rfind(";")
        if end > a.end():
            spans.append(("assign", a.end(), end))
    return spans


def previous_code_line(masked_lines, flags, index):
    for j in range(index - 1, -1, -1):
        text = masked_lines[j].strip()
        if text and not flags[j]:
            return text
        if flags[j]:
            return ";"
    return ";"


def bump_number(text, suffix):
    """The numbers a literal is changed to: 0 to 1, others one up and down."""
    clean = text.replace("'", "")
    try:
        if clean.lower().startswith("0x"):
            value = int(clean, 16)
            digits = len(clean) - 2
            form = "0%d%s" % (digits, "X" if any(ch.isupper() for ch in clean[2:]) else "x")
            values = [1] if value == 0 else [value + 1, value - 1]
            return [clean[:2] + format(v, form) + suffix for v in values]
        if any(ch in clean for ch in ".eE") or "f" in suffix.lower():
            value = float(clean)
            new = value + 1.0
            body = repr(new)
            if "f" in suffix.lower() and "." not in body and "e" not in body:
                body += ".0"
            return [body + suffix]
        value = int(clean, 8) if len(clean) > 1 and clean.startswith("0") else int(clean)
        values = [1] if value == 0 else [value + 1, value - 1]
        return [str(v) + suffix for v in values]
    except ValueError:
        return []


def mutate_line(path, number, line, masked, prev_code):
    """Every mutant of one line (number is 1-based)."""
    found = []
    if not masked.strip() or QUIET_LINE.search(masked):
        return found

    def add(kind, a, b, replacement, note):
        new = line[:a] + replacement + line[b:]
        if new != line:
            found.append(Mutant(path, number, kind, line, new, note))

    for m in RELATIONAL.finditer(masked):
        op = m.group(1)
        add("relational", m.start(), m.end(), SHIFT[op], "%s → %s" % (op, SHIFT[op]))
        add("relational", m.start(), m.end(), FLIP[op], "%s → %s" % (op, FLIP[op]))
    for m in EQUALITY.finditer(masked):
        op = m.group(1)
        add("equality", m.start(), m.end(), FLIP[op], "%s → %s" % (op, FLIP[op]))
    for m in LOGICAL.finditer(masked):
        op = m.group(1)
        other = "||" if op == "&&" else "&&"
        add("logical", m.start(), m.end(), other, "%s → %s" % (op, other))

    for kind, a, b in expression_spans(masked):
        if kind in ("if", "while"):
            a, b = trim(masked, a, b)
            if kind == "if":
                add("condition", a, b, "true", "condition forced true")
            add("condition", a, b, "false", "condition forced false")
            leaves = []
            condition_leaves(masked, a, b, None, leaves)
        else:
            leaves = []
            ternary = ternary_condition(masked, a, b)
            if ternary:
                ta, tb = ternary
                add("condition", ta, tb, "true", "choice forced true")
                add("condition", ta, tb, "false", "choice forced false")
                condition_leaves(masked, ta, tb, None, leaves)
            else:
                condition_leaves(masked, a, b, None, leaves)
        for la, lb, truth in leaves:
            add("condition", la, lb, truth, "operand %s forced %s" % (line[la:lb].strip(), truth))

    stripped = masked.strip()
    indent = len(masked) - len(masked.lstrip())
    continues = not re.search(r"(?:[;{}:)]|\belse)$", prev_code)
    if not continues:
        call = CALL_STATEMENT.match(stripped)
        head = call.group(1).split(".")[0].split("->")[0].split("::")[0].strip() if call else ""
        statement = None
        if call and head not in KEYWORDS and matching_paren(masked, masked.index("(", indent)) == len(masked.rstrip()) - 2:
            statement = "call"
        elif ASSIGN_STATEMENT.match(stripped) and stripped.split()[0] not in KEYWORDS:
            statement = "assignment"
        elif STEP_STATEMENT.match(stripped):
            statement = "step"
        if statement:
            add("statement", indent, len(line.rstrip()), ";", "%s dropped" % statement)

    r = re.search(r"\breturn\s+(true|false)\s*;", masked)
    if r:
        other = "false" if r.group(1) == "true" else "true"
        add("return", r.start(1), r.end(1), other, "returns %s" % other)
    else:
        r = re.search(r"\breturn\s+([^;]+?)\s*;\s*$", masked)
        if r:
            expr = r.group(1).strip()
            a, b = r.start(1), r.end(1)
            if (BOOLEAN_NAME.match(expr) or re.search(r"(==|!=|\s[<>]=?\s|&&|\|\|)", expr)) and "?" not in expr:
                add("return", a, b, "!(" + line[a:b] + ")", "returned truth negated")
            elif not NUMBER.fullmatch(expr) and expr not in ("{}", "nullptr", "*this", "this") \
                    and not expr.startswith(("{", '"')):
                add("return", a, b, "{}", "returns an empty value")
    for m in re.finditer(r"(?<![=!<>])=\s*(true|false)\s*[;,)}]", masked):
        other = "false" if m.group(1) == "true" else "true"
        add("constant", m.start(1), m.end(1), other, "%s → %s" % (m.group(1), other))

    for m in NUMBER.finditer(masked):
        # Array bounds and bit widths of declarations are sizes, not values.
        if re.search(r"\[\s*$", masked[:m.start()]) and re.match(r"\s*\]\s*[;={]", masked[m.end():]):
            continue
        for new in bump_number(m.group(1), m.group(2)):
            add("constant", m.start(), m.end(), new, "%s → %s" % (m.group(0), new))

    for m in re.finditer(r"\bstd::(min|max)\s*(?:<[^<>()]*>)?\s*\(", masked):
        close = matching_paren(masked, m.end() - 1)
        if close < 0:
            continue
        args = top_level_split(masked, m.end(), close, ",")
        if len(args) == 2:
            for keep in args:
                ka, kb = trim(masked, *keep)
                add("minmax", m.start(), close + 1, line[ka:kb], "std::%s reduced to %s" % (m.group(1), line[ka:kb]))

    for m in CALL_OPEN.finditer(masked):
        # Keywords are no calls; min and max give the same either way round.
        if m.group(1) in KEYWORDS or (m.group(1) in ("min", "max") and masked[:m.start()].endswith("std::")):
            continue
        close = matching_paren(masked, m.end() - 1)
        if close < 0:
            continue
        args = [trim(masked, a, b) for a, b in top_level_split(masked, m.end(), close, ",")]
        for (a1, b1), (a2, b2) in zip(args, args[1:]):
            one, two = masked[a1:b1], masked[a2:b2]
            if not SIMPLE_ARGUMENT.match(one) or not SIMPLE_ARGUMENT.match(two):
                continue
            if line[a1:b1] == line[a2:b2]:
                continue
            new = line[:a1] + line[a2:b2] + line[b1:a2] + line[a1:b1] + line[b2:]
            found.append(Mutant(path, number, "swap", line, new,
                                "arguments %s and %s swapped" % (line[a1:b1], line[a2:b2])))
    # A truth given as an argument or a field of an initialiser.
    for m in re.finditer(r"(?<=[,({])\s*\b(true|false)\b(?=\s*[,)}])", masked):
        other = "false" if m.group(1) == "true" else "true"
        add("constant", m.start(1), m.end(1), other, "%s → %s" % (m.group(1), other))

    # Neighbouring fields of a braced initialiser swapped (the fields of a
    # table's row, a structure's values).
    for m in re.finditer(r"\{", masked):
        close = matching_paren(masked, m.start())
        if close < 0:
            continue
        fields = [trim(masked, a, b) for a, b in top_level_split(masked, m.end(), close, ",")]
        for (a1, b1), (a2, b2) in zip(fields, fields[1:]):
            one, two = masked[a1:b1], masked[a2:b2]
            if not SIMPLE_ARGUMENT.match(one) or not SIMPLE_ARGUMENT.match(two) or line[a1:b1] == line[a2:b2]:
                continue
            # Fields of one form only (two names, two numbers, two texts):
            # a name and a text swapped seldom compile.
            if field_form(one) != field_form(two):
                continue
            new = line[:a1] + line[a2:b2] + line[b1:a2] + line[a1:b1] + line[b2:]
            found.append(Mutant(path, number, "swap", line, new,
                                "fields %s and %s swapped" % (line[a1:b1], line[a2:b2])))

    # A bound met exactly: the bound of a std::min, std::max or std::clamp
    # (its last argument, and the low one of a clamp) moved by one either
    # way. A number there is changed by the number rule already.
    for m in re.finditer(r"\bstd::(min|max|clamp)\s*(?:<[^<>()]*>)?\s*\(", masked):
        close = matching_paren(masked, m.end() - 1)
        if close < 0:
            continue
        args = [trim(masked, a, b) for a, b in top_level_split(masked, m.end(), close, ",")]
        bounds = args[1:] if m.group(1) == "clamp" and len(args) == 3 else args[1:] if len(args) == 2 else []
        for ba, bb in bounds:
            text = line[ba:bb]
            if ba >= bb or NUMBER.fullmatch(masked[ba:bb].strip()):
                continue
            plain = re.fullmatch(r"(?:this->)?[\w:]+(?:(?:\.|->)\w+)*(?:\(\s*\))?", masked[ba:bb])
            operand = text if plain else "(" + text + ")"
            for step in ("+", "-"):
                add("bound", ba, bb, "%s %s 1" % (operand, step), "bound %s %s 1" % (one_line(text), step))

    seen = set()
    unique = []
    for mutant in found:
        if mutant.new not in seen:
            seen.add(mutant.new)
            unique.append(mutant)
    return unique


def field_form(masked):
    """What a simple field is: a text, a number, an address or a name."""
    text = masked.strip()
    if text.startswith(('"', "'")):
        return "text"
    if re.match(r"-?\d", text):
        return "number"
    if text.startswith("&"):
        return "address"
    return "name"


# ---------------------------------------------------------------------------
# Statements over several lines

# A line that ends with one of these goes on in the next one; so does a
# line whose next one begins with one of the others.
CONTINUES_AFTER = re.compile(r"(?:&&|\|\||[-+*/%=<>?|&^]|\breturn)$")
CONTINUES_BEFORE = re.compile(r"^(?:&&|\|\||\?|:(?!:)|<<|>>|\.(?=[A-Za-z_])|->|[=!<>]=|[-+*/%<>=](?=\s))")
MOST_UNIT_LINES = 60


def statement_units(masked, flags):
    """(first, last) 0-based line pairs: each statement, call, condition
    or initialiser row that goes on over lines is one unit; every other line
    is one of its own. A unit ends at a line ending with an opening brace
    (a block, a lambda's body), and at one ending with `;` or `}` outside
    brackets."""
    units = []
    n = len(masked)
    i = 0
    while i < n:
        if flags[i] or not masked[i].strip():
            units.append((i, i))
            i += 1
            continue
        depth = 0
        braces = []
        j = i
        last = i
        while True:
            text = masked[j]
            stripped = text.rstrip()
            for k, c in enumerate(text):
                if c in "([":
                    depth += 1
                elif c in ")]":
                    depth -= 1
                elif c == "{":
                    inline = k < len(stripped) - 1
                    braces.append(inline)
                    depth += 1 if inline else 0
                elif c == "}":
                    if braces and braces.pop():
                        depth -= 1
            if stripped:
                last = j
            end = masked[last].rstrip()
            if end.endswith("{") or (depth <= 0 and end.endswith((";", "}"))):
                break
            following = j + 1
            while following < n and not flags[following] and not masked[following].strip():
                following += 1
            if following >= n or flags[following] or following - i >= MOST_UNIT_LINES:
                break
            goes_on = depth > 0 or CONTINUES_AFTER.search(end) or \
                CONTINUES_BEFORE.match(masked[following].lstrip())
            if not goes_on:
                break
            j = following
        if j - i >= MOST_UNIT_LINES:
            j = i
        units.append((i, last if last >= i else i))
        i = max(j, last) + 1
    return units


def narrowed(path, first, old_lines, new_text, kind, note):
    """The mutant of a unit (0-based first line) whose text becomes
    new_text, held to the lines it changes."""
    new_lines = new_text.split("\n")
    start = 0
    while start < len(old_lines) and start < len(new_lines) and old_lines[start] == new_lines[start]:
        start += 1
    end_old, end_new = len(old_lines), len(new_lines)
    while end_old > start and end_new > start and old_lines[end_old - 1] == new_lines[end_new - 1]:
        end_old -= 1
        end_new -= 1
    if end_old == start:
        # Only lines added: the one before them is the one changed.
        start = max(0, start - 1)
    return Mutant(path, first + start + 1, kind, "\n".join(old_lines[start:end_old]),
                  "\n".join(new_lines[start:end_new]), note)


# ---------------------------------------------------------------------------
# SQL in string literals

# A statement of SQL in capitals, as the code writes it: a text that only
# begins with "select" is no statement.
SQL_START = re.compile(r"^\s*(?:SELECT|INSERT|UPDATE|DELETE|REPLACE|WITH)\b")
SQL_BODY = re.compile(r"\b(?:FROM|INTO|SET|WHERE|VALUES)\b")
SQL_TOKEN = re.compile(r"'(?:[^']|'')*'?|[A-Za-z_]\w*|\?\d*|\d+(?:\.\d+)?|<=|>=|<>|!=|==|\|\||\S")
SQL_COMPARE = {"=": ["!="], "==": ["!="], "!=": ["="], "<>": ["="],
               "<": ["<=", ">="], "<=": ["<", ">"], ">": [">=", "<="], ">=": [">", "<"]}
SQL_WORDS = {
    "ABORT", "ALL", "AND", "AS", "ASC", "BEGIN", "BETWEEN", "BY", "CASE", "COLLATE", "CONFLICT", "CROSS",
    "DEFAULT", "DELETE", "DESC", "DISTINCT", "DO", "ELSE", "END", "ESCAPE", "EXCEPT", "EXISTS", "FAIL", "FROM",
    "FULL", "GLOB", "GROUP", "HAVING", "IGNORE", "IN", "INNER", "INSERT", "INTERSECT", "INTO", "IS", "ISNULL",
    "JOIN", "LEFT", "LIKE", "LIMIT", "MATCH", "NATURAL", "NOT", "NOTHING", "NOTNULL", "NULL", "OFFSET", "ON",
    "OR", "ORDER", "OUTER", "REGEXP", "REPLACE", "RETURNING", "RIGHT", "ROLLBACK", "SELECT", "SET", "THEN",
    "UNION", "UPDATE", "USING", "VALUES", "WHEN", "WHERE", "WITH", "TRUE", "FALSE", "CURRENT_TIMESTAMP",
}


class SqlToken:
    __slots__ = ("start", "end", "text", "upper", "depth")

    def __init__(self, start, end, text, depth):
        self.start, self.end, self.text, self.upper, self.depth = start, end, text, text.upper(), depth

    @property
    def word(self):
        return bool(re.match(r"[A-Za-z_]", self.text))


def sql_tokens(sql):
    tokens = []
    depth = 0
    for m in SQL_TOKEN.finditer(sql):
        text = m.group(0)
        if text == ")":
            depth -= 1
        tokens.append(SqlToken(m.start(), m.end(), text, depth))
        if text == "(":
            depth += 1
    return tokens


def sql_closing(tokens, at):
    """Index of the token closing the bracket at tokens[at], or -1."""
    for k in range(at + 1, len(tokens)):
        if tokens[k].text == ")" and tokens[k].depth == tokens[at].depth:
            return k
    return -1


def sql_items(tokens, first, stop):
    """Lists of token indexes of the comma-separated items of tokens[first:stop]
    at the depth of tokens[first]."""
    if first >= stop:
        return []
    depth = tokens[first].depth
    items = [[]]
    for k in range(first, stop):
        if tokens[k].text == "," and tokens[k].depth == depth:
            items.append([])
        else:
            items[-1].append(k)
    return items


def sql_mutants(sql):
    """(kind, edits, note) of one SQL statement; an edit is (start, end,
    replacement) in the statement's text."""
    tokens = sql_tokens(sql)
    found = []
    if not tokens:
        return found

    def add(edits, note, kind="sql"):
        found.append((kind, edits, note))

    def column(k):
        """Whether tokens[k] names a column (not a word of SQL, a function,
        a table or a table's qualifier)."""
        t = tokens[k]
        if not t.word or t.upper in SQL_WORDS:
            return False
        after = tokens[k + 1].text if k + 1 < len(tokens) else ""
        before = tokens[k - 1].upper if k > 0 else ""
        return after not in ("(", ".") and before not in ("FROM", "INTO", "UPDATE", "JOIN", "TABLE", "AS")

    columns = []
    for k in range(len(tokens)):
        if column(k) and tokens[k].text not in columns:
            columns.append(tokens[k].text)
    assigning = False
    for k, t in enumerate(tokens):
        nxt = tokens[k + 1] if k + 1 < len(tokens) else None
        if t.upper == "SET":
            assigning = True
        elif t.upper in ("WHERE", "FROM", "RETURNING"):
            assigning = False
        if t.upper in ("AND", "OR") and t.word:
            other = "OR" if t.upper == "AND" else "AND"
            add([(t.start, t.end, other if t.text.isupper() else other.lower())], "SQL %s → %s" % (t.upper, other))
        elif t.upper == "NOT" and nxt is not None:
            add([(t.start, nxt.start, "")], "SQL NOT dropped")
        elif t.text in SQL_COMPARE and not assigning:
            for other in SQL_COMPARE[t.text]:
                add([(t.start, t.end, other)], "SQL %s → %s" % (t.text, other))
            if k > 0 and column(k - 1):
                name = tokens[k - 1].text
                others = [c for c in columns[columns.index(name) + 1:] + columns[:columns.index(name)] if c != name]
                if others:
                    add([(tokens[k - 1].start, tokens[k - 1].end, others[0])],
                        "SQL column %s → %s" % (name, others[0]))
        elif re.fullmatch(r"\d+", t.text) and not (k > 0 and tokens[k - 1].text == "?"):
            for new in bump_number(t.text, ""):
                add([(t.start, t.end, new)], "SQL %s → %s" % (t.text, new))
        elif t.upper in ("MIN", "MAX") and nxt is not None and nxt.text == "(":
            close = sql_closing(tokens, k + 1)
            items = sql_items(tokens, k + 2, close) if close > 0 else []
            if len(items) == 1:
                other = "MIN" if t.upper == "MAX" else "MAX"
                add([(t.start, t.end, other if t.text.isupper() else other.lower())],
                    "SQL %s → %s" % (t.upper, other))
            elif len(items) == 2 and all(items):
                for keep in items:
                    text = sql[tokens[keep[0]].start:tokens[keep[-1]].end]
                    add([(t.start, tokens[close].end, text)], "SQL %s reduced to %s" % (t.upper, one_line(text)))
        elif t.upper == "LIMIT" and nxt is not None:
            # The operand's end: a value, or a call or a bracket to its close.
            end = k + 1
            if tokens[end].word and end + 1 < len(tokens) and tokens[end + 1].text == "(":
                end = sql_closing(tokens, end + 1)
            elif tokens[end].text == "(":
                end = sql_closing(tokens, end)
            if end > 0:
                for step in ("+", "-"):
                    add([(tokens[end].end, tokens[end].end, " %s 1" % step)], "LIMIT %s 1" % step)
        elif t.upper == "BY" and k > 0 and tokens[k - 1].upper == "ORDER":
            items = []
            stop = k + 1
            while stop < len(tokens) and tokens[stop].depth >= t.depth and tokens[stop].text != ")" and \
                    tokens[stop].upper not in ("LIMIT", "OFFSET", ";"):
                stop += 1
            for item in sql_items(tokens, k + 1, stop):
                if not item:
                    continue
                last = tokens[item[-1]]
                if last.upper == "DESC":
                    add([(tokens[item[-2]].end if len(item) > 1 else last.start, last.end, "")],
                        "SQL order DESC → ASC")
                elif last.upper == "ASC":
                    add([(last.start, last.end, "DESC")], "SQL order ASC → DESC")
                else:
                    add([(last.end, last.end, " DESC")], "SQL order reversed")

    # Neighbouring columns selected, or values inserted, swapped.
    lists = []
    for k, t in enumerate(tokens):
        if t.upper == "SELECT":
            stop = next((j for j in range(k + 1, len(tokens))
                         if tokens[j].upper == "FROM" and tokens[j].depth == t.depth), -1)
            start = k + 1
            if start < len(tokens) and tokens[start].upper == "DISTINCT":
                start += 1
            if stop > start:
                lists.append(("selected columns", sql_items(tokens, start, stop)))
        elif t.upper == "VALUES" and k + 1 < len(tokens) and tokens[k + 1].text == "(":
            close = sql_closing(tokens, k + 1)
            if close > 0:
                lists.append(("values", sql_items(tokens, k + 2, close)))
    for what, items in lists:
        for one, two in zip(items, items[1:]):
            if len(one) != 1 or len(two) != 1:
                continue
            a, b = tokens[one[0]], tokens[two[0]]
            if a.text == b.text:
                continue
            add([(a.start, a.end, b.text), (b.start, b.end, a.text)],
                "SQL %s %s and %s swapped" % (what, a.text, b.text), "sql")
    return found


def literal_chains(text, masked):
    """The string literals of a unit, adjacent ones (only white space
    between) chained: each chain a list of (start, end) of the pieces'
    contents in text."""
    if 'R"' in masked:
        return []
    quotes = [i for i, c in enumerate(masked) if c == '"']
    if len(quotes) % 2:
        return []
    chains = []
    for k in range(0, len(quotes), 2):
        a, b = quotes[k] + 1, quotes[k + 1]
        if chains and not masked[chains[-1][-1][1] + 1:a - 1].strip():
            chains[-1].append((a, b))
        else:
            chains.append([(a, b)])
    return chains


def sql_unit_mutants(text, masked):
    """(kind, new text, note) of the SQL statements in a unit's literals."""
    found = []
    for chain in literal_chains(text, masked):
        sql = "".join(text[a:b] for a, b in chain)
        if not SQL_START.match(sql) or not SQL_BODY.search(sql):
            continue
        offsets = []
        at = 0
        for a, b in chain:
            offsets.append((at, at + b - a, a))
            at += b - a

        def place(start, end):
            # The unit's offsets of a span of the statement, when it lies in one piece.
            for low, high, a in offsets:
                if low <= start and end <= high and (start < high or start == end):
                    return a + start - low, a + end - low
            return None

        for kind, edits, note in sql_mutants(sql):
            spans = [place(s, e) for s, e, _ in edits]
            if None in spans or any('"' in r or "\\" in r for _, _, r in edits):
                continue
            new = text
            for (a, b), (_, _, replacement) in sorted(zip(spans, edits), key=lambda p: -p[0][0]):
                new = new[:a] + replacement + new[b:]
            if new != text:
                found.append((kind, new, note))
    return found


# ---------------------------------------------------------------------------
# Rows of tables

def row_fields(text, masked, prev_code):
    """The fields (start, end) of a unit that is one row of a table (a
    braced initialiser after an opening brace or another row), else None."""
    if not prev_code.endswith(("{", ",")):
        return None
    open_at = len(masked) - len(masked.lstrip())
    if masked[open_at:open_at + 1] != "{":
        return None
    close = matching_paren(masked, open_at)
    if close < 0 or masked[close + 1:].strip() not in ("", ","):
        return None
    fields = [trim(masked, a, b) for a, b in top_level_split(masked, open_at + 1, close, ",")]
    return [f for f in fields if f[0] < f[1]]


def row_mutants(text, masked, fields, neighbour):
    """(kind, new text, note) of a row: dropped, and each simple field given
    the neighbouring row's value (neighbour: (text, masked, fields, which))."""
    found = [("row", "", "row dropped")]
    if neighbour is not None:
        other_text, other_masked, other_fields, which = neighbour
        if len(other_fields) == len(fields):
            for i in range(len(fields) - 1, -1, -1):
                a, b = fields[i]
                oa, ob = other_fields[i]
                mine, theirs = text[a:b], other_text[oa:ob]
                if mine == theirs or "\n" in mine or "\n" in theirs:
                    continue
                if not SIMPLE_ARGUMENT.match(masked[a:b]) or not SIMPLE_ARGUMENT.match(other_masked[oa:ob]):
                    continue
                found.append(("row", text[:a] + theirs + text[b:],
                              "field %d %s → %s, the row %s's" % (i + 1, mine, theirs, which)))
    return found


def mutants_of_file(root, path, lines=None):
    """The mutants of the given 1-based lines of a file (all when None)."""
    with open(os.path.join(root, path), encoding="utf-8", errors="surrogateescape") as f:
        return mutants_of_text(path, f.read(), lines)


def mutants_of_text(path, text, lines=None):
    original = text.split("\n")
    masked, flags = mask_source(text)
    units = statement_units(masked, flags)
    joined = [("\n".join(original[a:b + 1]), "\n".join(masked[a:b + 1])) for a, b in units]
    prev = [previous_code_line(masked, flags, a) for a, _ in units]
    rows = [None if flags[a] else row_fields(joined[u][0], joined[u][1], prev[u]) for u, (a, _) in enumerate(units)]

    def neighbour(u):
        for step, which in ((-1, "before"), (1, "after")):
            v = u + step
            while 0 <= v < len(units) and not joined[v][1].strip():
                v += step
            if 0 <= v < len(units) and rows[v] is not None:
                return joined[v][0], joined[v][1], rows[v], which
        return None

    result = []
    by_line = {}
    for u, (first, last) in enumerate(units):
        if flags[first]:
            continue
        if lines is not None and not any(n + 1 in lines for n in range(first, last + 1)):
            continue
        unit_text, unit_masked = joined[u]
        old_lines = original[first:last + 1]
        made = []
        for m in mutate_line(path, first + 1, unit_text, unit_masked, prev[u]):
            made.append((m.kind, m.new, m.note))
        if not QUIET_LINE.search(unit_masked):
            made.extend(sql_unit_mutants(unit_text, unit_masked))
            if rows[u] is not None:
                made.extend(row_mutants(unit_text, unit_masked, rows[u], neighbour(u)))
        seen = set()
        for kind, new, note in made:
            if new == unit_text or new in seen:
                continue
            seen.add(new)
            mutant = narrowed(path, first, old_lines, new, kind, note)
            # Numbered before the lines are picked: an id names the same
            # mutant whichever lines were asked for.
            by_line.setdefault(mutant.line, []).append(mutant)
            mutant.index = len(by_line[mutant.line])
            if lines is None or any(n in lines for n in mutant.lines):
                result.append(mutant)
    return result


# ---------------------------------------------------------------------------
# Which lines: a diff, or files and ranges given

def git(root, *args, check=True):
    done = subprocess.run(["git", "-C", root] + list(args), stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True, errors="surrogateescape")
    if check and done.returncode != 0:
        raise Fail("git %s: %s" % (" ".join(args), done.stderr.strip()))
    return done.stdout


def mutable_path(path):
    return path.endswith(SOURCE_EXTENSIONS) and not path.startswith(SKIPPED_TREES)


def changed_lines(root, since):
    """{path: set of 1-based lines} added or changed in the working tree
    against the commit since (uncommitted changes and new files included)."""
    diff = git(root, "diff", "-U0", "--no-color", "--no-ext-diff", "--diff-filter=AMR", since, "--")
    result = {}
    path = None
    for line in diff.split("\n"):
        if line.startswith("+++ "):
            name = line[4:]
            path = name[2:] if name.startswith("b/") else None
            continue
        m = re.match(r"^@@ -\S+ \+(\d+)(?:,(\d+))? @@", line)
        if m and path:
            start = int(m.group(1))
            count = 1 if m.group(2) is None else int(m.group(2))
            result.setdefault(path, set()).update(range(start, start + count))
    for name in git(root, "ls-files", "--others", "--exclude-standard").split("\n"):
        if name and os.path.isfile(os.path.join(root, name)):
            with open(os.path.join(root, name), encoding="utf-8", errors="surrogateescape") as f:
                result[name] = set(range(1, f.read().count("\n") + 2))
    return {p: ls for p, ls in result.items() if ls}


def given_lines(root, items):
    """{path: set of lines or None for all} from path[:a-b[,c-d]] texts."""
    result = {}
    for item in items:
        path, _, ranges = item.partition(":")
        path = os.path.relpath(os.path.abspath(path), root)
        if not os.path.isfile(os.path.join(root, path)):
            raise Fail("no such file: %s" % path)
        if not ranges:
            result[path] = None
            continue
        lines = set()
        for part in ranges.split(","):
            m = re.match(r"^(\d+)(?:-(\d+))?$", part)
            if not m:
                raise Fail("not a line range: %s" % item)
            a = int(m.group(1))
            b = int(m.group(2) or a)
            lines.update(range(a, b + 1))
        if result.get(path, set()) is not None:
            result[path] = result.get(path, set()) | lines
    return result


# ---------------------------------------------------------------------------
# Picking: spread over files, then over lines, deterministic

def spread(mutants, seed, per_file, most):
    by_file = {}
    for mutant in mutants:
        by_file.setdefault(mutant.path, []).append(mutant)
    rng = random.Random(seed)
    queues = []
    for path in sorted(by_file):
        by_line = {}
        for mutant in by_file[path]:
            by_line.setdefault(mutant.line, []).append(mutant)
        lines = sorted(by_line)
        rng.shuffle(lines)
        for line in lines:
            rng.shuffle(by_line[line])
            # A line's bounds first: a slip of one at a limit is the one a
            # test most often leaves unseen.
            by_line[line].sort(key=lambda m: not m.bound)
        order = []
        depth = 0
        while len(order) < len(by_file[path]):
            for line in lines:
                if depth < len(by_line[line]):
                    order.append(by_line[line][depth])
            depth += 1
        if per_file:
            order = order[:per_file]
        queues.append(order)
    rng.shuffle(queues)
    picked = []
    depth = 0
    while any(depth < len(q) for q in queues):
        for queue in queues:
            if depth < len(queue):
                picked.append(queue[depth])
        depth += 1
    if most:
        picked = picked[:most]
    return picked


# ---------------------------------------------------------------------------
# The build graph: objects, programs and who links what

class Graph:
    def __init__(self, root, build):
        self.root = root
        self.build = build
        self.objects = {}        # source path (relative) -> [object paths relative to build]
        self.closure_cache = {}
        self.inputs = {}         # output -> [inputs]
        self.rules = {}          # output -> the rule that makes it
        self.programs = []       # dicts: exe, cwd, env, args, name, source_dir
        self._read_compdb()
        self._read_ninja()
        self._read_tests()

    def _read_compdb(self):
        path = os.path.join(self.build, "compile_commands.json")
        if os.path.isfile(path):
            with open(path, encoding="utf-8") as f:
                entries = json.load(f)
        else:
            done = subprocess.run(["ninja", "-C", self.build, "-t", "compdb"], stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True)
            entries = json.loads(done.stdout or "[]")
        for entry in entries:
            source = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
            output = entry.get("output")
            if output is None:
                m = re.search(r"-o\s+(\S+)", entry.get("command", ""))
                output = m.group(1) if m else None
            if output:
                out = os.path.relpath(os.path.normpath(os.path.join(entry["directory"], output)), self.build)
                self.objects.setdefault(os.path.relpath(source, self.root), []).append(out)

    def _read_ninja(self):
        files = [os.path.join(self.build, "build.ninja")]
        seen = set()
        while files:
            name = files.pop()
            if name in seen or not os.path.isfile(name):
                continue
            seen.add(name)
            with open(name, encoding="utf-8", errors="surrogateescape") as f:
                text = f.read().replace("$\n", " ")
            for line in text.split("\n"):
                if line.startswith("include ") or line.startswith("subninja "):
                    files.append(os.path.join(self.build, line.split(None, 1)[1].strip()))
                    continue
                if not line.startswith("build "):
                    continue
                body = line[6:].replace("$$", "\0").replace("$ ", "\1").replace("$:", "\2")
                outs, _, rest = body.partition(":")
                parts = rest.split()
                if not parts:
                    continue
                ins = [p for p in parts[1:] if p not in ("|", "||", "|@")]
                unescape = lambda s: s.replace("\0", "$").replace("\1", " ").replace("\2", ":")
                ins = [unescape(p) for p in ins]
                for out in outs.split():
                    if out == "|":
                        break
                    self.inputs[unescape(out)] = ins
                    self.rules[unescape(out)] = parts[0]

    def closure(self, target):
        """Every output reached from target's inputs (objects, libraries)."""
        if target in self.closure_cache:
            return self.closure_cache[target]
        found = set()
        stack = [target]
        while stack:
            node = stack.pop()
            for item in self.inputs.get(node, ()):
                if item not in found:
                    found.add(item)
                    if item in self.inputs:
                        stack.append(item)
        self.closure_cache[target] = found
        return found

    def _read_tests(self):
        programs = {}
        env_default = {}
        for folder, _, names in os.walk(self.build):
            if "CTestTestfile.cmake" not in names:
                continue
            with open(os.path.join(folder, "CTestTestfile.cmake"), encoding="utf-8") as f:
                text = f.read()
            m = re.search(r"^# Source directory: (.*)$", text, re.MULTILINE)
            source_dir = os.path.relpath(m.group(1).strip(), self.root) if m else ""
            props = {}
            # A test's name is bare, quoted or in brackets ([=[name]=]).
            name_pattern = r'(\[=\[.*?\]=\]|"[^"]*"|[^\s()"]+)'
            for name, body in re.findall(r"set_tests_properties\(" + name_pattern + r" PROPERTIES (.*)\)\s*$",
                                         text, re.MULTILINE):
                props[_test_name(name)] = body
            for name, command in re.findall(r"^add_test\(" + name_pattern + r" (.*)\)\s*$", text, re.MULTILINE):
                name = _test_name(name)
                words = re.findall(r'"((?:[^"\\]|\\.)*)"', command)
                if not words:
                    continue
                exe = words[0]
                body = props.get(name, "")
                env = dict(_ctest_env(body))
                cwd = _ctest_prop(body, "WORKING_DIRECTORY") or folder
                env_default.update({k: v for k, v in env.items() if k.startswith("LUMORA_")})
                env = {k: v for k, v in env.items() if not k.startswith("GTEST_")}
                args = [w for w in words[1:] if not w.startswith("--gtest_")]
                self._add_program(programs, exe, cwd, env, args, source_dir)
            for include in re.findall(r'^include\("(.*_include\.cmake)"\)', text, re.MULTILINE):
                if not os.path.isfile(include):
                    continue
                with open(include, encoding="utf-8") as f:
                    itext = f.read()
                exe = re.search(r"TEST_EXECUTABLE \[==\[(.*?)\]==\]", itext)
                cwd = re.search(r"TEST_WORKING_DIR \[==\[(.*?)\]==\]", itext)
                prop = re.search(r"TEST_PROPERTIES \[==\[(.*?)\]==\]", itext)
                if not exe:
                    continue
                env = {}
                if prop:
                    items = prop.group(1).split(";")
                    for i, item in enumerate(items[:-1]):
                        if item == "ENVIRONMENT":
                            key, _, value = items[i + 1].partition("=")
                            env[key] = value
                self._add_program(programs, exe.group(1), cwd.group(1) if cwd else folder, env, [], source_dir)
        for program in programs.values():
            for key, value in env_default.items():
                program["env"].setdefault(key, value)
        self.programs = sorted(programs.values(), key=lambda p: p["target"])

    def _add_program(self, programs, exe, cwd, env, args, source_dir):
        if not os.path.isabs(exe):
            return
        target = os.path.relpath(exe, self.build)
        if target.startswith("..") or target not in self.inputs:
            return
        key = (target, tuple(args))
        if key in programs:
            return
        own = [o for o in self.inputs[target] if o.endswith(".o")]
        programs[key] = {"target": target, "exe": exe, "cwd": cwd, "env": env, "args": args,
                         "name": os.path.basename(exe) + ("" if not args else " " + " ".join(args)),
                         "source_dir": source_dir, "own_objects": own}

    def executables_in(self, target):
        """Other programs of the build that target needs (programs it starts)."""
        return sorted(o for o in self.closure(target)
                      if re.match(r"C(XX)?_EXECUTABLE_LINKER", self.rules.get(o, "")))

    def programs_linking(self, objects):
        objects = set(objects)
        return [p for p in self.programs if objects & self.closure(p["target"])]


class IncludeGraph:
    """Who includes whom among the tracked sources (headers are included by
    bare name and unique across the tree), read once."""

    PATTERN = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', re.MULTILINE)

    def __init__(self, root):
        self.included_by = {}
        for path in git(root, "ls-files").split("\n"):
            if not path.endswith(SOURCE_EXTENSIONS):
                continue
            try:
                with open(os.path.join(root, path), encoding="utf-8", errors="surrogateescape") as f:
                    text = f.read()
            except OSError:
                continue
            for name in self.PATTERN.findall(text):
                self.included_by.setdefault(os.path.basename(name), set()).add(path)

    def users(self, header_names):
        """Every source including one of the headers, directly or through
        other headers."""
        found = set()
        stack = [os.path.basename(h) for h in header_names]
        seen = set(stack)
        while stack:
            name = stack.pop()
            for user in self.included_by.get(name, ()):
                found.add(user)
                base = os.path.basename(user)
                if user.endswith(HEADER_EXTENSIONS) and base not in seen:
                    seen.add(base)
                    stack.append(base)
        return found


def _test_name(text):
    if text.startswith("[=["):
        return text[3:-3]
    return text.strip('"')


def _ctest_env(body):
    m = re.search(r'ENVIRONMENT "((?:[^"\\]|\\.)*)"', body)
    if not m:
        return []
    pairs = []
    for item in m.group(1).split(";"):
        key, _, value = item.partition("=")
        if key:
            pairs.append((key, value))
    return pairs


def _ctest_prop(body, name):
    m = re.search(name + r' "((?:[^"\\]|\\.)*)"', body)
    return m.group(1) if m else None


# ---------------------------------------------------------------------------
# Applying and restoring

class Workspace:
    """Applies one mutant at a time and puts the file back, with a journal
    in the build folder so that a run killed outright is mended later."""

    def __init__(self, root, build):
        self.root = root
        self.journal = os.path.join(build, STATE_FILE)
        self.backups = os.path.join(build, BACKUP_DIR)
        self.current = None

    def mend_leftover(self):
        if not os.path.isfile(self.journal):
            return None
        with open(self.journal, encoding="utf-8") as f:
            entry = json.load(f)
        path = os.path.join(self.root, entry["path"])
        with open(entry["backup"], "rb") as f:
            original = f.read()
        now = _read_bytes(path)
        if now is None or _sha(now) == entry["mutated"]:
            _write_bytes(path, original)
        elif _sha(now) != _sha(original):
            raise Fail("%s was changed after an earlier run mutated it; its unmutated copy is %s "
                       "(remove %s once the file is as it should be)" % (entry["path"], entry["backup"], self.journal))
        os.remove(self.journal)
        return entry["path"]

    def apply(self, mutant):
        with quiet_signals():
            self._apply(mutant)

    def _apply(self, mutant):
        path = os.path.join(self.root, mutant.path)
        original = _read_bytes(path)
        lines = original.split(b"\n")
        old = mutant.old.encode("utf-8", "surrogateescape").split(b"\n")
        at = mutant.line - 1
        if lines[at:at + len(old)] != old:
            raise Fail("%s:%d changed since its mutants were made" % (mutant.path, mutant.line))
        lines[at:at + len(old)] = mutant.new.encode("utf-8", "surrogateescape").split(b"\n")
        mutated = b"\n".join(lines)
        os.makedirs(self.backups, exist_ok=True)
        backup = os.path.join(self.backups, mutant.path.replace("/", "__"))
        _write_bytes(backup, original)
        _write_bytes(self.journal + ".new", json.dumps(
            {"path": mutant.path, "backup": backup, "mutated": _sha(mutated)}).encode())
        os.replace(self.journal + ".new", self.journal)
        self.current = (path, original)
        _write_bytes(path, mutated)

    def restore(self):
        with quiet_signals():
            if self.current is None:
                return
            path, original = self.current
            _write_bytes(path, original)
            self.current = None
            if os.path.exists(self.journal):
                os.remove(self.journal)


STOP_SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)


class quiet_signals:
    """Holds the stop signals back while a file is written, so that a file
    is never left half written; they arrive when it is done."""

    def __enter__(self):
        self.previous = signal.pthread_sigmask(signal.SIG_BLOCK, STOP_SIGNALS)

    def __exit__(self, *exc):
        signal.pthread_sigmask(signal.SIG_SETMASK, self.previous)
        return False


def _read_bytes(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def _write_bytes(path, data):
    temporary = path + ".mutants-tmp"
    with open(temporary, "wb") as f:
        f.write(data)
        f.flush()
        os.fsync(f.fileno())
    mode = os.stat(path).st_mode if os.path.exists(path) else None
    if mode is not None:
        os.chmod(temporary, mode & 0o7777)
    os.replace(temporary, path)


def _sha(data):
    return hashlib.sha256(data).hexdigest()


# ---------------------------------------------------------------------------
# Running builds and programs

class Runner:
    def __init__(self, root, build, jobs, timeout, verbose):
        self.root = root
        self.build = build
        self.jobs = jobs
        self.timeout = timeout
        self.verbose = verbose
        self.children = set()
        self.stopping = False
        self.logs = os.path.join(build, LOG_DIR)
        os.makedirs(self.logs, exist_ok=True)

    def spawn(self, command, cwd, env=None, log=None, timeout=None):
        """(exit code or None on time-out, seconds); the child and its
        children are ended on a time-out or when the run stops."""
        out = open(log, "wb") if log else subprocess.DEVNULL
        started = time.monotonic()
        try:
            if self.stopping:
                raise Stop("stopping")
            child = subprocess.Popen(command, cwd=cwd, env=env, stdout=out, stderr=subprocess.STDOUT,
                                     stdin=subprocess.DEVNULL, start_new_session=True)
            self.children.add(child)
            # A stop that came between the check above and the child's
            # joining the set ended every child but this one.
            if self.stopping:
                _end_group(child)
            try:
                code = child.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                _end_group(child)
                code = None
            finally:
                self.children.discard(child)
                if child.poll() is None:
                    _end_group(child)
        finally:
            if log:
                out.close()
        return code, time.monotonic() - started

    def end_all(self):
        for child in list(self.children):
            _end_group(child)

    def ninja(self, targets, log):
        code, _ = self.spawn(["ninja", "-C", self.build, "-j", str(self.jobs)] + list(targets),
                             cwd=self.root, log=log)
        return code == 0

    def run_program(self, program, timeout, log):
        env = dict(os.environ)
        env.update(program["env"])
        env["GTEST_FAIL_FAST"] = "1"
        env["GTEST_COLOR"] = "no"
        return self.spawn([program["exe"]] + program["args"], cwd=program["cwd"], env=env,
                          log=log, timeout=timeout)


def _end_group(child):
    try:
        os.killpg(child.pid, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass
    try:
        child.wait(timeout=10)
    except subprocess.TimeoutExpired:
        pass


def failure_reason(log, code):
    if code is None:
        return "time-out"
    try:
        with open(log, encoding="utf-8", errors="replace") as f:
            text = f.read()
    except OSError:
        text = ""
    m = re.search(r"^\[  FAILED  \] (\S+)", text, re.MULTILINE)
    if m:
        return m.group(1)
    if code < 0:
        return "signal %d" % -code
    return "exit %d" % code


def file_digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


# ---------------------------------------------------------------------------
# The run

def compiler_cache_dir(root):
    """The compiler cache the project's builds share (tools/builds.sh says
    which), or None: its settings let clones and build folders share
    objects, which a cache of one's own would not."""
    script = os.path.join(root, "tools", "builds.sh")
    if not os.path.isfile(script):
        return None
    done = subprocess.run(["bash", "-c", 'source "$1" >/dev/null 2>&1; printf %s "${CCACHE_DIR:-}"', "bash", script],
                          cwd=root, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                          env={k: v for k, v in os.environ.items() if k != "CCACHE_DIR"})
    return done.stdout or None


def configure(root, build):
    cache = os.path.join(build, "CMakeCache.txt")
    if os.path.isfile(os.path.join(build, "build.ninja")) and os.path.isfile(cache):
        with open(cache, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for wrong in ("LUMORA_SANITIZE:BOOL=ON", "LUMORA_UNITY:BOOL=ON", "LUMORA_TSAN:BOOL=ON"):
            if wrong in text:
                raise Fail("%s is configured with %s; the mutation check wants a folder of its own" % (build, wrong))
        # The build files are brought up to date before the graph is read
        # from them: a folder configured before a source or program was
        # added would not know which programs build it.
        done = subprocess.run(["ninja", "-C", build, "build.ninja"],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if done.returncode != 0:
            sys.stdout.write(done.stdout[-4000:])
            raise Fail("cmake could not bring %s up to date" % build)
        return
    print("configuring %s" % os.path.relpath(build, root), flush=True)
    done = subprocess.run(["cmake", "-S", root, "-B", build] + CONFIGURE,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if done.returncode != 0:
        sys.stdout.write(done.stdout[-4000:])
        raise Fail("cmake could not configure %s" % build)


def folder_nearness(program, mutant_path, users):
    """0: the program's tests mirror the file's folder; 1: a test source of
    the program includes the file (or its header); 2: it only links it."""
    folder = os.path.dirname(mutant_path)
    if program["source_dir"] == os.path.join("tests", folder) or \
            program["source_dir"].startswith(os.path.join("tests", folder) + "/"):
        return 0
    if users & set(program["own_sources"]):
        return 1
    return 2


def nearness_in(root):
    """The order of a mutant's test programs, nearest first, for the clone
    at root (its test sources are read):
    0. a program with a test named for the file (ItemDataTest.cpp for
       ItemData.cpp or .h, PairlinkAITest.cpp for PairlinkAIScore.cpp)
       that includes it or mirrors its folder;
    1. a program whose test sources name the file's class (its stem) and
       include it, directly or through other headers;
    2. one whose test sources include it; 3. one whose tests mirror its
       folder; 4. the rest.
    With --most-programs, a folder of many test programs would otherwise
    give its quickest ones, not the one testing the file."""
    texts = {}

    def text(source):
        if source not in texts:
            try:
                with open(os.path.join(root, source), encoding="utf-8", errors="replace") as f:
                    texts[source] = f.read()
            except OSError:
                texts[source] = ""
        return texts[source]

    def test_stem(source):
        stem = os.path.splitext(os.path.basename(source))[0]
        for suffix in ("Tests", "Test"):
            if stem.endswith(suffix) and len(stem) > len(suffix):
                return stem[:-len(suffix)]
        return ""

    def near(program, mutant_path, users):
        stem = os.path.splitext(os.path.basename(mutant_path))[0]
        includes = bool(users & set(program["own_sources"]))
        mirrors = folder_nearness(program, mutant_path, users) == 0
        named = any(t and (stem.startswith(t) or t.startswith(stem))
                    for t in (test_stem(s) for s in program["own_sources"]))
        if named and (includes or mirrors):
            return 0
        if includes:
            word = re.compile(r"\b%s\b" % re.escape(stem))
            return 1 if any(word.search(text(s)) for s in program["own_sources"]) else 2
        return 3 if mirrors else 4

    return near


# The ranking try_mutant uses: main sets the clone's (nearness_in).
nearness = folder_nearness


def main(argv=None):
    parser = argparse.ArgumentParser(
        prog="mutants.py", description=__doc__.split("\n\n")[0],
        formatter_class=argparse.RawDescriptionHelpFormatter,
        epilog="\n\n".join(__doc__.split("\n\n")[1:]))
    which = parser.add_mutually_exclusive_group()
    which.add_argument("--files", nargs="+", metavar="PATH[:A-B]",
                       help="files (relative to the clone's root) and optional line ranges, e.g. a.cpp:10-40,52")
    which.add_argument("--since", metavar="REV", help="lines changed since this commit (working tree against it)")
    parser.add_argument("--base", default="main", help="branch whose merge base the default diff starts from (main)")
    parser.add_argument("--exclude", action="append", default=[], metavar="GLOB",
                        help="leave out files matching this pattern (repeatable; a folder with a trailing /)")
    parser.add_argument("--max", type=int, default=0, metavar="N", help="at most N mutants")
    parser.add_argument("--per-file", type=int, default=0, metavar="K", help="at most K mutants a file")
    parser.add_argument("--minutes", type=float, default=0, metavar="M", help="start no mutant after M minutes")
    parser.add_argument("--seed", type=int, default=1, help="order of the picks (1)")
    parser.add_argument("--kinds", default="", help="only these kinds, comma-separated: relational, equality, "
                        "logical, condition, statement, return, constant, minmax, bound, swap, sql, row")
    parser.add_argument("--only", nargs="+", metavar="ID",
                        help="run just these mutants (ids as --list prints them; path:line takes every mutant of the line)")
    parser.add_argument("--list", action="store_true", help="print the picked mutants and run none")
    parser.add_argument("--programs", action="append", default=[], metavar="GLOB",
                        help="run only the test programs whose names match (repeatable): a quick check "
                        "that a new test catches a mutant; survivors then say nothing of the other programs")
    parser.add_argument("--build", default=DEFAULT_BUILD, help="build folder (%s)" % DEFAULT_BUILD)
    parser.add_argument("--jobs", type=int, default=4, help="build jobs and programs run at once (4)")
    parser.add_argument("--most-programs", type=int, default=0, metavar="N",
                        help="run at most the N nearest test programs a mutant (default: every one that holds "
                        "its code); a survivor is then one the N nearest pass, and says so")
    parser.add_argument("--timeout", type=float, default=0,
                        help="seconds a program may run (default: five times its unmutated run, at least 60)")
    parser.add_argument("--verbose", action="store_true", help="print every mutant's outcome, not only survivors")
    options = parser.parse_args(argv)

    root = git(os.getcwd(), "rev-parse", "--show-toplevel").strip()
    build = os.path.join(root, options.build) if not os.path.isabs(options.build) else options.build
    global nearness
    nearness = nearness_in(root)

    # A file left mutated by a run killed outright is put back first.
    if os.path.isdir(build):
        mended = Workspace(root, build).mend_leftover()
        if mended:
            print("restored %s, left mutated by an earlier run" % mended, flush=True)

    if options.only:
        wanted = {}
    elif options.files:
        wanted = given_lines(root, options.files)
    else:
        since = options.since
        if since is None:
            since = git(root, "merge-base", options.base, "HEAD").strip()
        wanted = changed_lines(root, since)
    excludes = options.exclude

    def excluded(path):
        for pattern in excludes:
            if pattern.endswith("/") and path.startswith(pattern):
                return True
            if fnmatch.fnmatch(path, pattern) or fnmatch.fnmatch(os.path.basename(path), pattern):
                return True
        return False

    mutants = []
    for path in sorted(wanted):
        if not mutable_path(path) or excluded(path):
            continue
        mutants.extend(mutants_of_file(root, path, wanted[path]))
    if options.kinds:
        kinds = set(k.strip() for k in options.kinds.split(","))
        mutants = [m for m in mutants if m.kind in kinds]
    if options.only:
        # The ids name a line of a file and a mutant of that line, so they
        # hold whichever lines the diff or --files picked.
        chosen = []
        for key in options.only:
            path = key.split(":")[0]
            if not os.path.isfile(os.path.join(root, path)):
                raise Fail("no such file: %s" % path)
            hits = [m for m in mutants_of_file(root, path) if key in (m.id, "%s:%d" % (m.path, m.line))]
            if not hits:
                raise Fail("no mutant %s (see --list)" % key)
            chosen.extend(m for m in hits if m not in chosen)
        mutants = chosen
    else:
        mutants = spread(mutants, options.seed, options.per_file, options.max)

    if options.list:
        for m in mutants:
            print("%-60s %-10s %s → %s" % (m.id, m.kind, one_line(m.old), one_line(m.new)))
        print("%d mutants in %d files" % (len(mutants), len(set(m.path for m in mutants))))
        return 0
    if not mutants:
        print("no mutants: no changed product lines")
        return 0

    if "CCACHE_DIR" not in os.environ:
        cache = compiler_cache_dir(root)
        if cache:
            os.environ["CCACHE_DIR"] = cache
    os.makedirs(build, exist_ok=True)
    lock = open(os.path.join(build, LOCK_FILE), "w")
    try:
        fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except OSError:
        raise Fail("another mutation run uses %s" % build)
    configure(root, build)
    return run(root, build, mutants, options)


def run(root, build, mutants, options):
    started = time.monotonic()
    jobs = max(1, options.jobs)
    runner = Runner(root, build, jobs, options.timeout, options.verbose)
    workspace = Workspace(root, build)

    def stop(signum, frame):
        # The builds and programs under way end now, so that the threads
        # waiting for them return and the file is put back at once.
        runner.stopping = True
        runner.end_all()
        raise Stop("signal %d" % signum)

    previous = {s: signal.signal(s, stop) for s in STOP_SIGNALS}
    try:
        graph = Graph(root, build)
        for program in graph.programs:
            program["own_sources"] = set()
        sources_of = {}
        for source, objects in graph.objects.items():
            for obj in objects:
                sources_of[obj] = source
        for program in graph.programs:
            program["own_sources"] = set(sources_of.get(o, "") for o in program["own_objects"])

        # The objects and programs of each file mutated.
        plan = {}
        includes = IncludeGraph(root)
        for path in sorted(set(m.path for m in mutants)):
            if path.endswith(HEADER_EXTENSIONS):
                users = includes.users([path])
                sources = [u for u in users if not u.endswith(HEADER_EXTENSIONS)]
                stem_users = users | {path}
            else:
                sources = [path]
                stem = os.path.splitext(os.path.basename(path))[0]
                stem_users = includes.users([stem + ".h", stem + ".hpp"]) | {path}
            objects = sorted(set(o for s in sources for o in graph.objects.get(s, [])))
            programs = graph.programs_linking(objects)
            if options.programs:
                programs = [p for p in programs
                            if any(fnmatch.fnmatch(os.path.basename(p["exe"]), g) for g in options.programs)]
            plan[path] = {"objects": objects, "programs": programs, "users": stem_users,
                          "own": [] if path.endswith(HEADER_EXTENSIONS) else graph.objects.get(path, [])}

        needed = {}
        for entry in plan.values():
            for program in entry["programs"]:
                needed[program["target"]] = program
        targets = sorted(set(p["target"] for p in needed.values()))
        if targets:
            print("building %d test programs unmutated" % len(targets), flush=True)
            log = os.path.join(runner.logs, "baseline-build.log")
            if not runner.ninja(targets, log):
                raise Fail("the unmutated build failed; see %s" % log)
        keep_linked(graph, plan)
        needed = {}
        for entry in plan.values():
            for program in entry["programs"]:
                needed[program["target"]] = program
        print("%d mutants in %d files; %d test programs hold their code" %
              (len(mutants), len(plan), len(needed)), flush=True)
        bad = baseline(runner, build, list(needed.values()))
        for entry in plan.values():
            entry["programs"] = [p for p in entry["programs"] if p["target"] not in bad]

        counts = {"killed": 0, "survived": 0, "did not compile": 0, "same code": 0,
                  "no test program": 0, "untried": 0}
        survivors = []
        for number, mutant in enumerate(mutants, 1):
            if options.minutes and time.monotonic() - started > options.minutes * 60:
                counts["untried"] = len(mutants) - number + 1
                print("time budget spent: %d mutants left untried" % counts["untried"], flush=True)
                break
            entry = plan[mutant.path]
            began = time.monotonic()
            outcome, detail = try_mutant(runner, workspace, build, mutant, entry, options)
            counts[outcome] += 1
            tag = "[%d/%d %ds]" % (number, len(mutants), time.monotonic() - began)
            if outcome in ("survived", "no test program"):
                survivors.append((mutant, outcome))
                print("%s SURVIVED %s%s" % (tag, mutant.shown(),
                                            "" if outcome == "survived" else "  (no test program builds it)"), flush=True)
            elif options.verbose or outcome != "killed":
                print("%s %s %s  (%s)%s" % (tag, outcome, mutant.id, mutant.note,
                                            "" if not detail else ": " + detail), flush=True)
            else:
                print("%s killed %s  (%s): %s" % (tag, mutant.id, mutant.note, detail), flush=True)
        made = sum(counts[k] for k in ("killed", "survived", "same code", "no test program"))
        print("")
        if survivors:
            print("survivors%s:" % ("" if not options.most_programs else
                                    " (of the %d nearest test programs)" % options.most_programs))
            for mutant, outcome in survivors:
                print("  " + mutant.shown() + ("" if outcome == "survived" else "  (no test program builds it)"))
        print("made %d, killed %d, survived %d, same code %d, no test program %d, did not compile %d, untried %d (%.1f min)" %
              (made, counts["killed"], counts["survived"], counts["same code"], counts["no test program"],
               counts["did not compile"], counts["untried"], (time.monotonic() - started) / 60))
        return 1 if survivors else 0
    finally:
        runner.end_all()
        workspace.restore()
        for s, handler in previous.items():
            signal.signal(s, handler)


def defined_symbols(path, strong_only):
    """Global symbols a file defines (with strong_only, functions and data
    that are not weak)."""
    done = subprocess.run(["nm", "-g", "--defined-only", path], stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, text=True, errors="replace")
    found = set()
    for line in done.stdout.split("\n"):
        parts = line.split()
        if len(parts) >= 3 and (not strong_only or parts[1] in "TDBRG"):
            found.add(parts[2])
    return found


def keep_linked(graph, plan):
    """Keeps, for each file, the programs whose binaries hold its code: a
    program links a static library's object only when it uses something
    the object defines, so a library linked by every program may hold a
    file that only a few of them run. A program that starts another program
    of the build (the game) counts that one's code as its own."""
    wanted = {}
    for entry in plan.values():
        for obj in entry["objects"]:
            if obj not in wanted:
                wanted[obj] = defined_symbols(os.path.join(graph.build, obj), True)
    every = set().union(*wanted.values()) if wanted else set()
    held = {}

    def symbols_of(target):
        if target not in held:
            held[target] = defined_symbols(os.path.join(graph.build, target), False) & every
        return held[target]

    for entry in plan.values():
        kept = []
        for program in entry["programs"]:
            binaries = [program["target"]] + graph.executables_in(program["target"])
            own = set().union(*(symbols_of(b) for b in binaries))
            if any(not wanted[o] or wanted[o] & own for o in entry["objects"]):
                kept.append(program)
        entry["programs"] = kept


def baseline(runner, build, programs):
    """Runs each program once unmutated; returns the targets that fail then
    (left out). Results are kept by program digest."""
    known = {}
    path = os.path.join(build, BASELINE_FILE)
    if os.path.isfile(path):
        try:
            with open(path, encoding="utf-8") as f:
                known = json.load(f)
        except (OSError, ValueError):
            known = {}
    bad = set()
    todo = []
    for program in programs:
        digest = file_digest(program["exe"])
        program["digest"] = digest
        key = program["name"]
        record = known.get(key)
        if record and record.get("digest") == digest:
            program["seconds"] = record["seconds"]
            if not record["ok"]:
                bad.add(program["target"])
        else:
            todo.append(program)
    if todo:
        print("running %d test programs unmutated" % len(todo), flush=True)

    def one(program):
        log = os.path.join(runner.logs, "baseline-%s.log" % os.path.basename(program["exe"]))
        code, seconds = runner.run_program(program, 1800, log)
        return program, code, seconds, log

    with ThreadPoolExecutor(max_workers=runner.jobs) as pool:
        for program, code, seconds, log in pool.map(one, todo):
            program["seconds"] = seconds
            ok = code == 0
            known[program["name"]] = {"digest": program["digest"], "seconds": seconds, "ok": ok}
            if not ok:
                bad.add(program["target"])
                print("left out: %s fails unmutated (%s; %s)" % (program["name"], failure_reason(log, code), log), flush=True)
    with open(path + ".new", "w", encoding="utf-8") as f:
        json.dump(known, f, indent=1, sort_keys=True)
    os.replace(path + ".new", path)
    return bad


def try_mutant(runner, workspace, build, mutant, entry, options):
    """(outcome, detail) of one mutant, its file restored afterwards."""
    programs = entry["programs"]
    if not programs:
        return "no test program", ""
    order = sorted(programs, key=lambda p: (nearness(p, mutant.path, entry["users"]), p.get("seconds", 0), p["target"]))
    if options.most_programs:
        order = order[:options.most_programs]
    log_dir = runner.logs
    if entry["own"]:
        # The unmutated object, to tell a mutant that compiles to the same
        # code (after an earlier mutant of the file, a compiler cache hit).
        runner.ninja(entry["own"], os.path.join(log_dir, "unmutated-build.log"))
    before = {o: _maybe_digest(os.path.join(build, o)) for o in entry["own"]}
    workspace.apply(mutant)
    try:
        if entry["own"]:
            if not runner.ninja(entry["own"], os.path.join(log_dir, "mutant-build.log")):
                return "did not compile", ""
            after = {o: _maybe_digest(os.path.join(build, o)) for o in entry["own"]}
            if all(before[o] is not None and before[o] == after[o] for o in entry["own"]):
                return "same code", "the object is unchanged"
        batch_size = max(1, runner.jobs)
        for start in range(0, len(order), batch_size):
            batch = order[start:start + batch_size]
            if not runner.ninja([p["target"] for p in batch], os.path.join(log_dir, "mutant-build.log")):
                return "did not compile", ""

            def one(program):
                timeout = options.timeout or max(60.0, 5 * program.get("seconds", 12))
                log = os.path.join(log_dir, "mutant-%s.log" % os.path.basename(program["exe"]))
                code, _ = runner.run_program(program, timeout, log)
                return program, code, log

            with ThreadPoolExecutor(max_workers=len(batch)) as pool:
                results = list(pool.map(one, batch))
            for program, code, log in results:
                if code != 0:
                    return "killed", "%s %s" % (os.path.basename(program["exe"]), failure_reason(log, code))
        return "survived", ""
    finally:
        workspace.restore()


def _maybe_digest(path):
    return file_digest(path) if os.path.isfile(path) else None


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Fail as error:
        print("mutants.py: %s" % error, file=sys.stderr)
        sys.exit(2)
    except Stop as stopped:
        print("mutants.py: stopped by %s; files restored" % stopped, file=sys.stderr)
        sys.exit(130)
