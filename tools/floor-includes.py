#!/usr/bin/env python3
"""Fails when a source of the game includes a header of a floor above its own.

The game stands on three floors, written once in game/floors.txt (which the
build reads too): the data stores, the pages over them and the shell over
both. The stores reach the pages only through SocialPages and the shell
only through StoreShell; the pages reach the shell only through
ShellNavigation and, from the head-up pages, HudShell. The build keeps the stores' library from linking the pages
and the shell, but the floors share folders, and a folder is an include
directory of the library built there: an include of Game.h from a store
compiles all the same. This check reads the includes themselves.

A file's floor is that of the first line of game/floors.txt whose pattern
matches it, a header taking its source's name (Foo.h goes with Foo.cpp); a
pattern's `*` stays within one folder. Floor `ui` is the page framework
built below them all: its headers count as the pages' floor. Headers are
included by bare name and are unique across the tree.

    python3 tools/floor-includes.py [ROOT]

The includes that still climb are listed in tools/floor-includes.allowed;
a line there no longer needed fails the check, so the list only shrinks.
Prints each include that climbs, with its file and line, and exits 1 when
there is one (or a floor line, an allowed line or a file cannot be read);
runs in a second, without a build.
"""

import os
import re
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "common"))
from tracked_files import tracked_files  # noqa: E402

FLOORS_FILE = "game/floors.txt"
# Floor heights: an include may go down or stay level, never up.
HEIGHT = {"stores": 0, "ui": 1, "pages": 1, "shell": 2}
NAME = {"stores": "stores", "ui": "pages' framework", "pages": "pages", "shell": "shell"}

# The includes that still climb, kept under the checked tree (absent: none).
ALLOWED_FILE = "tools/floor-includes.allowed"

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.MULTILINE)


def read_floors(root):
    """The floor lines as (floor, compiled pattern), in file order."""
    lines = []
    with open(os.path.join(root, FLOORS_FILE), encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            parts = line.split()
            if len(parts) != 2 or parts[0] not in HEIGHT:
                raise ValueError("%s:%d: not '<floor> <pattern>': %s" % (FLOORS_FILE, number, line))
            pattern = "".join("[^/]*" if c == "*" else re.escape(c) for c in parts[1])
            lines.append((parts[0], re.compile(pattern + r"\Z")))
    return lines


def floor_of(path, floors):
    """The floor of a tracked file, or None when it stands on none."""
    stem, ext = os.path.splitext(path)
    if ext not in (".h", ".cpp"):
        return None
    source = stem + ".cpp"
    for floor, pattern in floors:
        if pattern.match(source):
            return floor
    return None


def read_allowed(root):
    """The (file, header) pairs allowed to climb."""
    allowed = set()
    path = os.path.join(root, ALLOWED_FILE)
    if not os.path.exists(path):
        return allowed
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            parts = line.split()
            if len(parts) != 2:
                raise ValueError("%s:%d: not '<file> <header>': %s" % (ALLOWED_FILE, number, line))
            allowed.add((parts[0], parts[1]))
    return allowed


def climbing_includes(root, files, floors):
    """Each include that names a header of a higher floor, as
    (file, line number, header, file's floor, header's floor)."""
    header_paths = {}
    for path in files:
        if path.endswith(".h"):
            header_paths.setdefault(os.path.basename(path), []).append(path)
    found = []
    for path in sorted(files):
        own = floor_of(path, floors)
        if own is None:
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for match in INCLUDE.finditer(text):
            name = os.path.basename(match.group(1))
            for header in header_paths.get(name, []):
                other = floor_of(header, floors)
                if other is not None and HEIGHT[other] > HEIGHT[own]:
                    line = text.count("\n", 0, match.start()) + 1
                    found.append((path, line, name, own, other))
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    files = [p for p in tracked_files(root) if os.path.isfile(os.path.join(root, p))]
    try:
        floors = read_floors(root)
        allowed = read_allowed(root)
        found = climbing_includes(root, files, floors)
    except (OSError, ValueError) as error:
        print("floor-includes: %s" % error)
        return 1
    failed = False
    used = set()
    for path, line, header, own, other in found:
        if (path, header) in allowed:
            used.add((path, header))
            continue
        print("%s:%d: a file of the %s includes %s of the %s" % (path, line, NAME[own], header, NAME[other]))
        failed = True
    for path, header in sorted(allowed - used):
        print("%s: %s %s is no longer needed: remove its line" % (ALLOWED_FILE, path, header))
        failed = True
    if failed:
        print("floor-includes: a store reaches the pages through SocialPages and the shell through StoreShell; "
              "a page reaches the shell through ShellNavigation and HudShell")
        return 1
    placed = len([p for p in files if floor_of(p, floors) is not None])
    print("floor-includes: %d files on their floors, %d includes still allowed to climb" % (placed, len(allowed)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
