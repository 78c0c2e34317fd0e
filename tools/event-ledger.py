#!/usr/bin/env python3
"""Fails on an event of the game that the walk made and nothing answered,
or that the walk never made while a receiver waits for it.

The game counts every event it makes and every time a receiver acts on
one (the event ledger); with --probe it prints each event of its tables
(game/Common/GameEvents.h) once it was first made and once first heard:

    probe: event posted 6 51 SCORE_CHANGED
    probe: event heard 6 51 SCORE_CHANGED

This check reads those lines from the logs of a walk's runs (tools/e2e.sh)
and, over all of them, finds:

  - an event made and never heard: it went to no listener of the running
    game that answers it;
  - a row of the tables never made: each row is there for a receiver
    (tools/test-only-code.py fails on a row no product code handles), so
    that receiver waited in vain.

Each finding is printed as the table row's `file:line: what`. Those listed
in tools/event-ledger.allowed (`unheard` or `unposted`, category, type and
the reason) are let through; an allowed line the walk contradicts (the
event was heard, or made) fails, so the list only shrinks.

    python3 tools/event-ledger.py LOG...

Exits 1 on a finding not allowed, a stale allowed line, or logs without a
single event line (a walk that saw nothing checks nothing).
"""

import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
TABLES = "game/Common/GameEvents.h"
ALLOWED = "tools/event-ledger.allowed"
LINE = re.compile(r"^probe: event (posted|heard) (\d+) (\d+) (\w+)$")


def read_tables(root):
    """[(category, type, name, line)] of the game's event tables."""
    rows = []
    category = None
    with open(os.path.join(root, TABLES), encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            m = re.match(r"\s*//\s*Category (\d+)", line)
            if m:
                category = int(m.group(1))
            m = re.match(r"\s*X\((\d+),\s*(\w+)\)", line)
            if m and category is not None:
                rows.append((category, int(m.group(1)), m.group(2), number))
    return rows


def read_allowed(root):
    """{(kind, category, type): line number}."""
    allowed = {}
    path = os.path.join(root, ALLOWED)
    if not os.path.exists(path):
        return allowed
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            parts = line.split(None, 3)
            if len(parts) < 4 or parts[0] not in ("unheard", "unposted") or \
                    not parts[1].isdigit() or not parts[2].isdigit():
                raise ValueError("%s:%d: not 'unheard|unposted <category> <type> <reason>': %s"
                                 % (ALLOWED, number, line))
            allowed[(parts[0], int(parts[1]), int(parts[2]))] = number
    return allowed


def main():
    logs = sys.argv[1:]
    if not logs:
        print("usage: tools/event-ledger.py LOG...")
        return 2
    root = os.environ.get("LUMORA_EVENT_LEDGER_ROOT", ROOT)
    try:
        rows = read_tables(root)
        allowed = read_allowed(root)
    except (OSError, ValueError) as error:
        print("event-ledger: %s" % error)
        return 1
    posted, heard = set(), set()
    for log in logs:
        with open(log, encoding="utf-8", errors="replace") as f:
            for line in f:
                m = LINE.match(line.rstrip("\n"))
                if m:
                    (posted if m.group(1) == "posted" else heard).add((int(m.group(2)), int(m.group(3))))
    if not posted:
        print("event-ledger: no event line in %s: the game was not run with --probe, or made no event"
              % " ".join(logs))
        return 1
    failed = False
    for category, type_, name, number in rows:
        key = (category, type_)
        label = "event (%d, %d) %s" % (category, type_, name)
        if key in posted and key not in heard:
            kind, what = "unheard", "was made in the walk and no receiver acted on it"
        elif key not in posted:
            kind, what = "unposted", "was never made in the walk, while its receiver waits for it"
        else:
            for stale in ("unheard", "unposted"):
                if (stale, category, type_) in allowed:
                    print("%s:%d: %s is allowed %s, but the walk made it and heard it: remove the line"
                          % (ALLOWED, allowed[(stale, category, type_)], label, stale))
                    failed = True
            continue
        other = "unposted" if kind == "unheard" else "unheard"
        if (other, category, type_) in allowed:
            print("%s:%d: %s is allowed %s, but it is %s: mend the line"
                  % (ALLOWED, allowed[(other, category, type_)], label, other, kind))
            failed = True
        if (kind, category, type_) in allowed:
            continue
        print("%s:%d: %s %s" % (TABLES, number, label, what))
        failed = True
    if failed:
        print("event-ledger: an event above is made with nothing to answer it, or awaited and never made")
        return 1
    print("event-ledger: every event of the tables the walk made was answered, and every one awaited was made")
    return 0


if __name__ == "__main__":
    sys.exit(main())
