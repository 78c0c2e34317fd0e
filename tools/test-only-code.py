#!/usr/bin/env python3
"""Fails on code of the game that only tests call, install or handle.

A join of the game can pass the tests of both its sides and still do
nothing in the running game: a function or a setter of a hook that only a
test calls, an event the game posts that only a test's listener handles, a
handler waiting for an event nothing in the game posts. This check reads
the sources, without a build, and finds each of them:

  - a function defined under game/ that no product source calls, names or
    takes the address of (product: every folder of the programs, tools/
    included; not tests/, bench/ or fuzz/). A call from inside a function
    of the same name does not count: a forwarder that nothing calls is
    itself not called. Said "only tests call it" with a test's place when
    a test does, else "nothing calls it". A const member function, and an
    accessor that only gives a field back, only read: they make no join and
    are not looked at.
  - an event of the game's tables (game/Common/GameEvents.h) that product
    code posts and no product code handles (a `case` or a comparison of
    the name), or handles and no product code posts, or neither.
  - an event number outside the tables: an event made, or an event's type
    compared, with a literal or a constant of its own instead of a table
    name, which hides its sender or its handler from this check.

Names are matched as words, so a name shared by two functions counts for
both: the check may miss a function whose name something else uses, never
blames one that is called. Each finding is printed as `file:line: what`.
Findings listed in tools/test-only-code.allowed (the place's file and the
name, with the reason) are let through; a line there that finds nothing
fails the check, so the list only shrinks.

    python3 tools/test-only-code.py [ROOT]

Exits 1 when there is a finding not allowed, or a stale allowed line.
"""

import os
import re
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "common"))
from tracked_files import tracked_files  # noqa: E402

# Where the checked definitions live: the game itself.
CHECKED = ("game/",)
# Sources that count as callers outside the game's own folders: every
# program's libraries, the local server and the build tools.
PRODUCT = ("game/", "engine/", "externals/", "LumoraPlatform/", "platform/", "sdk/",
           "vezaz/", "project/", "server/", "tools/")
TESTS = ("tests/", "bench/", "fuzz/")
SOURCE_SUFFIXES = (".h", ".hpp", ".inl", ".c", ".cc", ".cpp", ".cxx")
EVENT_TABLES = "game/Common/GameEvents.h"
ALLOWED_FILE = "tools/test-only-code.allowed"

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
  | (?P<arrow>->)
  | (?P<compare>==|!=|<=|>=|&&|\|\|)
  | (?P<punct>[{}();:<>,=\[\]*&~.!?+\-|^%/])
  | (?P<other>\S)
""", re.VERBOSE | re.MULTILINE)

# Words that make the name after them a use, not a declaration.
USE_WORDS = {"return", "case", "else", "do", "throw", "new", "delete", "co_return", "co_yield",
             "goto", "typeid", "sizeof", "and", "or", "not"}
# Words that look like a call and are not a function of ours.
NOT_FUNCTIONS = {"if", "for", "while", "switch", "catch", "sizeof", "decltype", "alignof",
                 "alignas", "static_assert", "defined", "noexcept", "return", "typeid",
                 "__attribute__", "operator", "throw", "assert", "main"}
# After a declaration's parameters, before its body or its end.
DECL_TAIL = {"const", "override", "final", "noexcept", "volatile", "mutable", "&", "&&", "->", "::",
             "<", ">", ",", "*"}


class Source:
    def __init__(self, path, text):
        self.path = path
        self.toks = []       # (kind, text, line)
        self.macro_words = []  # (word, line) of #define bodies
        line = 1
        pos = 0
        for m in TOKEN.finditer(text):
            line += text.count("\n", pos, m.start())
            pos = m.start()
            kind = m.lastgroup
            if kind in ("line_comment", "block_comment"):
                continue
            if kind == "directive":
                body = m.group(0)
                if re.match(r"\s*#\s*define\b", body):
                    for w in re.finditer(r"[A-Za-z_]\w*", re.sub(r"//[^\n]*|/\*.*?\*/", "", body, flags=re.S)):
                        self.macro_words.append((w.group(0), line + body.count("\n", 0, w.start())))
                continue
            if kind in ("raw", "string", "char"):
                self.toks.append(("literal", '""', line))
            else:
                self.toks.append((kind, m.group(0), line))


def matching(toks, i, open_, close, step=1):
    """The index of the bracket matching toks[i] (walking by step)."""
    depth = 0
    while 0 <= i < len(toks):
        t = toks[i][1]
        if t == open_:
            depth += 1
        elif t == close:
            depth -= 1
            if depth == 0:
                return i
        i += step
    return -1


def qualifier_start(toks, i):
    """The index of the first word of the qualified name that ends at toks[i]."""
    j = i
    while j >= 2 and toks[j - 1][1] == "::":
        k = j - 2
        if toks[k][1] == ">":
            k = matching(toks, k, ">", "<", -1) - 1
        if k < 0 or toks[k][0] != "ident":
            break
        j = k
    if j >= 1 and toks[j - 1][1] == "::":  # ::Name, the global scope
        j -= 1
    return j


def is_declaration(toks, i):
    """Whether the name toks[i], followed by '(', is declared or defined here
    (a type stands before it) rather than called."""
    j = qualifier_start(toks, i)
    if j == 0:
        return True
    kind, text, _ = toks[j - 1]
    if text == "~":
        return True
    if kind == "ident":
        return text not in USE_WORDS
    if text in ("*", "&"):
        # Foo* Name( or const Foo& Name(, not a * Name( or b & Name(: a
        # type's word stands right before, with a type or a line start
        # before it.
        if j < 2 or not (toks[j - 2][0] == "ident" or toks[j - 2][1] in (">", "*", "&")):
            return False
        return j < 3 or toks[j - 3][0] == "ident" or toks[j - 3][1] in ("{", "}", ";", ":", ">", "(", ",", "::")
    if text == ">":
        k = matching(toks, j - 1, ">", "<", -1)
        return k > 0 and toks[k - 1][0] == "ident"
    return False


def body_after(toks, i):
    """For a declaration whose name is toks[i]: the (open, close) token
    indexes of its body, or None for a declaration without one."""
    k = matching(toks, i + 1, "(", ")")
    if k < 0:
        return None
    k += 1
    while k < len(toks):
        kind, text, _ = toks[k]
        if text == "{":
            close = matching(toks, k, "{", "}")
            return (k, close if close >= 0 else len(toks) - 1)
        if text == ":":  # a constructor's initialisers
            while k < len(toks) and toks[k][1] != "{" and toks[k][1] != ";":
                if toks[k][1] in ("(", "{") and toks[k - 1][0] == "ident" and toks[k][1] == "(":
                    k = matching(toks, k, "(", ")")
                elif toks[k][1] == "{" :
                    break
                k += 1
            continue
        if text == "(":  # noexcept(...), attributes
            k = matching(toks, k, "(", ")") + 1
            continue
        if kind == "ident" or text in DECL_TAIL:
            k += 1
            continue
        return None
    return None


def reads_a_field(toks, body):
    """Whether a body only gives a field (or its address) back: an
    accessor, which makes no join whether it is const or not."""
    inner = [t[1] for t in toks[body[0] + 1:body[1]]]
    if len(inner) < 3 or inner[0] != "return" or inner[-1] != ";":
        return False
    rest = inner[1:-1]
    if rest and rest[0] == "&":
        rest = rest[1:]
    # ident ( . ident | -> ident | :: ident )*
    if not rest or not re.fullmatch(r"[A-Za-z_]\w*", rest[0]):
        return False
    for k in range(1, len(rest), 2):
        if rest[k] not in (".", "->", "::") or k + 1 >= len(rest) or not re.fullmatch(r"[A-Za-z_]\w*", rest[k + 1]):
            return False
    return len(rest) % 2 == 1


class Function:
    def __init__(self, source, index, name, qualified, body, observer):
        self.source = source
        self.index = index
        self.name = name
        self.qualified = qualified
        self.body = body
        # A const member function only reads: it makes no join.
        self.observer = observer

    @property
    def line(self):
        return self.source.toks[self.index][2]


def scan(source, checked):
    """(definitions, uses) of one source: definitions [Function] with a body
    when checked, uses {name: [token index or -line for macros]}."""
    toks = source.toks
    definitions = []
    bodies = []
    declared = set()
    for i, (kind, text, _) in enumerate(toks):
        if kind != "ident" or i + 1 >= len(toks) or toks[i + 1][1] != "(":
            continue
        if text in NOT_FUNCTIONS or (i > 0 and toks[i - 1][1] == "operator"):
            continue
        if not is_declaration(toks, i):
            continue
        declared.add(i)
        body = body_after(toks, i)
        if body is None:
            continue
        j = qualifier_start(toks, i)
        qualified = "".join(t[1] for t in toks[j:i + 1])
        bodies.append((body[0], body[1], text))
        if checked:
            close = matching(toks, i + 1, "(", ")")
            observer = (close + 1 < len(toks) and toks[close + 1][1] == "const") or reads_a_field(toks, body)
            definitions.append(Function(source, i, text, qualified, body, observer))
    uses = {}
    bodies.sort()
    for i, (kind, text, _) in enumerate(toks):
        if kind != "ident" or i in declared:
            continue
        # A use inside a function of the same name (a forwarder, a
        # recursion) is not a caller.
        inside_own = any(start < i < end and name == text for start, end, name in bodies)
        if inside_own:
            continue
        uses.setdefault(text, []).append(i)
    for word, line in source.macro_words:
        uses.setdefault(word, []).append(-line)
    return definitions, uses


def class_names(source):
    names = set()
    toks = source.toks
    for i, (kind, text, _) in enumerate(toks):
        if text in ("class", "struct", "union", "enum") and i + 1 < len(toks):
            k = i + 1
            while k < len(toks) and toks[k][1] in ("class", "struct", "final", "alignas"):
                k += 1
            if k < len(toks) and toks[k][0] == "ident":
                names.add(toks[k][1])
    return names


def read_event_tables(root):
    """{name: (category, id, line)} of the game's event tables."""
    path = os.path.join(root, EVENT_TABLES)
    rows = {}
    if not os.path.exists(path):
        return rows
    category = None
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            m = re.match(r"\s*//\s*Category (\d+)", line)
            if m:
                category = int(m.group(1))
            m = re.match(r"\s*X\((\d+),\s*(\w+)\)", line)
            if m and category is not None:
                rows["EVENT_" + m.group(2)] = (category, int(m.group(1)), number)
    return rows


def event_role(toks, i):
    """'handle' when the event name at toks[i] is a case label or compared,
    else 'post'."""
    j = qualifier_start(toks, i)
    before = toks[j - 1][1] if j > 0 else ""
    after = toks[i + 1][1] if i + 1 < len(toks) else ""
    if before == "case" or before in ("==", "!=", "<=", ">=", "<", ">") or after in ("==", "!=", "<=", ">=", "<", ">"):
        return "handle"
    return "post"


# An event made with a number of its own: Vezaz::Event e(CATEGORY, TYPE, ...)
# where TYPE is a literal or a constant not from a table; or an event's type
# compared with one.
LOCAL_CONSTANT = re.compile(r"(?:\d+|k[A-Z]\w*)\Z")


def local_event_numbers(source):
    toks = source.toks
    found = []
    for i, (kind, text, line) in enumerate(toks):
        if text == "Event" and i + 3 < len(toks) and toks[i + 1][0] == "ident" and toks[i + 2][1] in ("(", "{"):
            close = matching(toks, i + 2, toks[i + 2][1], ")" if toks[i + 2][1] == "(" else "}")
            args = toks[i + 3:close]
            depth = 0
            comma = None
            for k, t in enumerate(args):
                if t[1] in ("(", "{", "["):
                    depth += 1
                elif t[1] in (")", "}", "]"):
                    depth -= 1
                elif t[1] == "," and depth == 0:
                    comma = k
                    break
            if comma is None or comma + 1 >= len(args):
                continue
            second = args[comma + 1]
            end = comma + 2
            while end < len(args) and args[end][1] == "::":
                second = args[end + 1]
                end += 2
            if (end >= len(args) or args[end][1] == ",") and LOCAL_CONSTANT.match(second[1]):
                found.append((line, "event made with the number %s, not a name of the event tables" % second[1]))
        if text == "type" and i >= 1 and toks[i - 1][1] in ("->", ".") and i + 2 < len(toks) \
                and toks[i + 1][1] in ("==", "!="):
            other = toks[i + 2]
            k = i + 3
            while k + 1 < len(toks) and toks[k][1] == "::":
                other = toks[k + 1]
                k += 2
            if LOCAL_CONSTANT.match(other[1]):
                found.append((line, "event type compared with %s, not a name of the event tables" % other[1]))
        if text == "case" and i + 2 < len(toks) and toks[i + 2][1] == ":" and re.fullmatch(r"k[A-Z]\w*Event\w*|kEvent\w*", toks[i + 1][1]):
            found.append((line, "event handled under %s, not a name of the event tables" % toks[i + 1][1]))
    return found


def read_allowed(root):
    """[(file, name, line number)] of the allowed findings."""
    path = os.path.join(root, ALLOWED_FILE)
    allowed = []
    if not os.path.exists(path):
        return allowed
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            parts = line.split(None, 2)
            if len(parts) < 3:
                raise ValueError("%s:%d: not '<file> <name> <reason>': %s" % (ALLOWED_FILE, number, line))
            allowed.append((parts[0], parts[1], number))
    return allowed


def check(root):
    files = [p for p in tracked_files(root)
             if p.endswith(SOURCE_SUFFIXES) and os.path.isfile(os.path.join(root, p))]
    product, tests = [], []
    for path in files:
        if path.startswith(TESTS):
            tests.append(path)
        elif path.startswith(PRODUCT):
            product.append(path)

    def load(path):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            return Source(path, f.read())

    product_sources = [load(p) for p in product]
    test_sources = [load(p) for p in tests]

    definitions = []
    product_uses = {}
    classes = set()
    pasted_prefixes = set()
    for source in product_sources:
        defs, uses = scan(source, source.path.startswith(CHECKED))
        definitions += defs
        for name, where in uses.items():
            product_uses.setdefault(name, []).extend((source, w) for w in where)
        classes |= class_names(source)
    # Names made by pasting in a macro (OnEvent##name) are called through it.
    for path in product:
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for m in re.finditer(r"\b([A-Za-z_]\w*)\s*##", f.read()):
                pasted_prefixes.add(m.group(1))

    test_uses = {}
    for source in test_sources:
        for i, (kind, text, line) in enumerate(source.toks):
            if kind == "ident":
                test_uses.setdefault(text, (source.path, line))

    findings = []  # (file, line, name, message)
    reported = set()
    for f in definitions:
        name = f.name
        if f.observer or name in classes or name in product_uses:
            continue
        if any(name.startswith(p) and name != p for p in pasted_prefixes):
            continue
        key = (f.source.path, f.line, name)
        if key in reported:
            continue
        reported.add(key)
        if name in test_uses:
            path, line = test_uses[name]
            message = "%s is called only by tests (%s:%d)" % (f.qualified, path, line)
        else:
            message = "%s is called by nothing" % f.qualified
        findings.append((f.source.path, f.line, name, message))

    # The events of the tables: who posts and who handles each.
    rows = read_event_tables(root)
    roles = {name: {"post": [], "handle": []} for name in rows}
    test_roles = {name: {"post": [], "handle": []} for name in rows}
    for sources, into in ((product_sources, roles), (test_sources, test_roles)):
        for source in sources:
            if source.path == EVENT_TABLES:
                continue
            toks = source.toks
            for i, (kind, text, line) in enumerate(toks):
                if kind == "ident" and text in into:
                    into[text][event_role(toks, i)].append((source.path, line))
    for name, (category, number, table_line) in sorted(rows.items(), key=lambda r: r[1][2]):
        posts, handles = roles[name]["post"], roles[name]["handle"]
        label = "event (%d, %d) %s" % (category, number, name)
        if posts and not handles:
            tested = test_roles[name]["handle"]
            how = "only tests handle it (%s:%d)" % tested[0] if tested else "nothing handles it"
            for path, line in posts:
                findings.append((path, line, name, "%s is posted and %s" % (label, how)))
        elif handles and not posts:
            tested = test_roles[name]["post"]
            how = "only tests post it (%s:%d)" % tested[0] if tested else "nothing posts it"
            for path, line in handles:
                findings.append((path, line, name, "%s is handled and %s" % (label, how)))
        elif not posts and not handles:
            findings.append((EVENT_TABLES, table_line, name, "%s is neither posted nor handled" % label))

    for source in product_sources:
        if not source.path.startswith(CHECKED):
            continue
        for line, message in local_event_numbers(source):
            word = re.search(r"(?:number|with|under) (\S+)", message).group(1).rstrip(",")
            findings.append((source.path, line, word, message))
    return findings


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    root = os.path.abspath(root)
    try:
        findings = check(root)
        allowed = read_allowed(root)
    except (OSError, ValueError) as error:
        print("test-only-code: %s" % error)
        return 1
    used = set()
    failed = False
    for path, line, name, message in sorted(findings):
        hit = [a for a in allowed if a[0] == path and a[1] == name]
        if hit:
            used.update(a[2] for a in hit)
            continue
        print("%s:%d: %s" % (path, line, message))
        failed = True
    for path, name, number in allowed:
        if number not in used:
            print("%s:%d: %s %s is allowed but found nowhere: remove the line" % (ALLOWED_FILE, number, path, name))
            failed = True
    if failed:
        print("test-only-code: the game's code above is reached by tests only, or by nothing "
              "(a call, a hook, an event nothing in the running game answers)")
        return 1
    print("test-only-code: every function, hook and event of the game is reached by the game")
    return 0


if __name__ == "__main__":
    sys.exit(main())
