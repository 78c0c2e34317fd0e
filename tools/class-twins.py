#!/usr/bin/env python3
"""Fails when a class of the game program shares its name with another class.

A class of the game program is a class, struct or union defined at namespace
scope (a named namespace or the global one, not an anonymous namespace) in a
source of the folders the game executable is built from. Its twin is any
other namespace-scope definition of the same bare name anywhere in the tree,
tests, tools and the local server included, whatever namespace either one is
in: headers are included by bare name and a reader (or a debugger, or a
unity build) should never have to ask which of two `Foo`s is meant.

Not counted: classes nested in a class or a function (`Impl`, `State` and the
like are private to their owner), forward declarations, template
specialisations (`struct hash<Foo>`), and enums. File-local helpers in an
anonymous namespace do not count as classes of the game program, but they
are twins of one.

    python3 tools/class-twins.py [ROOT]

Reads the files git tracks (every file under ROOT, build/ excepted, outside
a git checkout). Prints each twin with both files and exits 1 when there is
one; runs in a second or two, without a build.
"""

import os
import re
import sys

# The shared helper, without leaving compiled files in the checkout.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "common"))
from tracked_files import tracked_files  # noqa: E402

# The folders the game executable's libraries come from (project/ holds its
# shell and main). server/ is its own program and is not linked in.
GAME_FOLDERS = ("game/", "engine/", "externals/", "LumoraPlatform/", "platform/",
                "sdk/", "vezaz/", "project/")
SOURCE_SUFFIXES = (".h", ".hpp", ".hh", ".inl", ".ipp", ".c", ".cc", ".cpp", ".cxx", ".mm")

TOKEN = re.compile(r"""
    (?P<raw>R"(?P<delim>[^\s()\\]{0,16})\((?:.|\n)*?\)(?P=delim)")
  | (?P<line_comment>//[^\n]*)
  | (?P<block_comment>/\*(?:.|\n)*?\*/)
  | (?P<string>"(?:\\.|[^"\\\n])*")
  | (?P<char>'(?:\\.|[^'\\\n])+')
  | (?P<directive>^[ \t]*\#(?:\\\n|[^\n])*)
  | (?P<ident>[A-Za-z_]\w*)
  | (?P<number>\d[\w.']*)
  | (?P<scope>::)
  | (?P<punct>[{}();:<>,=\[\]])
  | (?P<other>\S)
""", re.VERBOSE | re.MULTILINE)

CLASS_KEYS = {"class", "struct", "union"}
# Words that may stand between the class key and its name, or after the name.
SKIPPED_WORDS = {"final", "alignas", "__attribute__", "__declspec", "alignof"}


def tokens(text):
    """The significant tokens of a C/C++ source with their line numbers."""
    line = 1
    pos = 0
    for m in TOKEN.finditer(text):
        line += text.count("\n", pos, m.start())
        pos = m.start()
        kind = m.lastgroup
        if kind in ("line_comment", "block_comment", "directive"):
            continue
        if kind in ("raw", "string", "char", "delim"):
            yield ("literal", '""', line)
        else:
            yield (kind, m.group(0), line)


def skip_balanced(toks, i, open_, close):
    """The index after the group opened at toks[i]."""
    depth = 0
    while i < len(toks):
        if toks[i][1] == open_:
            depth += 1
        elif toks[i][1] == close:
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return i


def class_head(head):
    """The class name when the tokens before a '{' open a class body.

    None for anything else: namespaces, functions, initialisers, enums,
    specialisations, out-of-line nested classes, anonymous classes.
    """
    i = 0
    n = len(head)
    # A template header: its parameters may say `class T`.
    while i < n and head[i][1] == "template":
        i += 1
        if i < n and head[i][1] == "<":
            depth = 0
            while i < n:
                if head[i][1] == "<":
                    depth += 1
                elif head[i][1] == ">":
                    depth -= 1
                    if depth == 0:
                        i += 1
                        break
                i += 1
    for word in ("typedef", "export"):
        if i < n and head[i][1] == word:
            i += 1
    if i >= n or head[i][1] not in CLASS_KEYS:
        return None
    i += 1
    # Attributes and alignment before the name.
    while i < n:
        if head[i][1] == "[":
            i = skip_balanced(head, i, "[", "]")
        elif head[i][1] in SKIPPED_WORDS and i + 1 < n and head[i + 1][1] == "(":
            i = skip_balanced(head, i + 1, "(", ")")
        else:
            break
    if i >= n or head[i][0] != "ident":
        return None
    name, line = head[i][1], head[i][2]
    i += 1
    if i < n and head[i][1] == "final":
        i += 1
    if i == n or head[i][1] == ":":
        return name, line
    return None


def namespace_scope_classes(path, text):
    """(name, line, anonymous) for each class defined at namespace scope."""
    toks = list(tokens(text))
    found = []
    # What each open brace opened: "ns", "anon" (anonymous namespace) or "other".
    stack = []
    head_start = 0
    for i, (kind, value, line) in enumerate(toks):
        if value in (";", "}"):
            if value == "}" and stack:
                stack.pop()
            head_start = i + 1
            continue
        if value != "{":
            continue
        head = toks[head_start:i]
        head_start = i + 1
        words = [t[1] for t in head]
        if "namespace" in words:
            # `namespace a::b {`, `inline namespace v1 {`, `namespace {`
            after = words[words.index("namespace") + 1:]
            stack.append("ns" if after else "anon")
            continue
        if words[:1] == ["extern"] and words[1:] == ['""']:
            stack.append("ns")
            continue
        at_namespace_scope = all(s in ("ns", "anon") for s in stack)
        if at_namespace_scope:
            named = class_head(head)
            if named:
                found.append((named[0], named[1], "anon" in stack))
        stack.append("other")
    return found




def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    definitions = {}
    for rel in sorted(tracked_files(root)):
        if not rel.endswith(SOURCE_SUFFIXES):
            continue
        try:
            with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
                text = f.read()
        except OSError as e:
            print(f"class-twins: cannot read {rel}: {e.strerror}", file=sys.stderr)
            return 2
        for name, line, anonymous in namespace_scope_classes(rel, text):
            definitions.setdefault(name, []).append((rel, line, anonymous))

    twins = 0
    for name in sorted(definitions):
        places = definitions[name]
        if len(places) < 2:
            continue
        if not any(rel.startswith(GAME_FOLDERS) and not anonymous
                   for rel, _, anonymous in places):
            continue
        twins += 1
        where = "\n".join(f"  {rel}:{line}" for rel, line, _ in places)
        print(f"class-twins: the game's class `{name}` has a twin of the same name:\n{where}")
    if twins:
        print(f"class-twins: {twins} class name(s) defined more than once; "
              "rename one of each so that every class of the game has one name")
        return 1
    print("class-twins: every class of the game program has a name of its own")
    return 0


if __name__ == "__main__":
    sys.exit(main())
