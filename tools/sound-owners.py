#!/usr/bin/env python3
"""Fails when a component plays a sound on its own entity whose template has
no audio component to play it.

The sound manager turns a request to play or stop a sound on an entity into
an event for that entity's audio component (LumoraAudioComponent); an entity
without one hears nothing, and the request changes nothing. A component that
asks for a sound on its own entity (`owner` or `GetOwner()`) therefore needs
the audio component in every entity template that lists it, or the sound is
never heard (a menu without its music).

Read are the game's sources (game/, .cpp and .h) and the entity templates
(bundle/Entity/EntityTemplate.xml). Each call of the sound manager's
PlayBGM, StopBGM, PlaySoundEffect or StopSoundEffect on `owner` or
`GetOwner()` belongs to the class whose member function holds it (or, in a
header, whose body does); the class, or any class derived from it, is found
in the templates by its class name. Each such template without a
LumoraAudioComponent is reported with the call's file and line. Keeping the
music past an entity's end (SetEnableStopBGMWhenDestroyEntity) is not such a
call: an entity without an audio component stops no music when it ends.

    python3 tools/sound-owners.py [ROOT]

Prints each fault and exits 1 when there is one; runs in a fraction of a
second, without a build.
"""

import os
import re
import sys
import xml.etree.ElementTree as ET

SOURCES = "game"
TEMPLATES = "bundle/Entity/EntityTemplate.xml"
AUDIO = "LumoraAudioComponent"

CALL = re.compile(r"\bSoundManager::self->(PlayBGM|StopBGM|PlaySoundEffect|StopSoundEffect)\s*\(\s*(owner|GetOwner\(\))\s*[,)]")
# A member function defined outside its class: "Type Class::Name(" at the
# line's start (a constructor or destructor too).
DEFINITION = re.compile(r"^[A-Za-z_][\w:<>,\s\*&]*?\b([A-Za-z_]\w*)::~?[A-Za-z_]\w*\s*\(|^([A-Za-z_]\w*)::~?[A-Za-z_]\w*\s*\(")
CLASS = re.compile(r"^\s*(?:class|struct)\s+([A-Za-z_]\w*)\b(?:\s+final)?\s*(?::\s*([^{]*))?(?:\{|$)")
BASE = re.compile(r"(?:public|protected|private)?\s*(?:[\w]+::)*([A-Za-z_]\w*)")


def source_files(root):
    for folder, _, names in os.walk(os.path.join(root, SOURCES)):
        for name in sorted(names):
            if name.endswith((".cpp", ".h")):
                yield os.path.join(folder, name)


def templates(root):
    """Each template: (name, line in the file, class names)."""
    path = os.path.join(root, TEMPLATES)
    with open(path, encoding="utf-8") as f:
        text = f.read()
    found = []
    for template in ET.fromstring(text).iter("Template"):
        name = (template.findtext("TemplateName") or "").strip()
        classes = [(c.findtext("ClassName") or "").strip() for c in template.iter("Component")]
        at = text.find("<TemplateName>%s</TemplateName>" % name)
        line = text.count("\n", 0, at) + 1 if at >= 0 else 0
        found.append((name, line, classes))
    return found


def owner_of(lines, index):
    """The class whose member function defined outside its body, or whose
    body, holds line `index`: the nearest such line above it."""
    for i in range(index, -1, -1):
        line = lines[i]
        match = DEFINITION.match(line)
        if match:
            return match.group(1) or match.group(2)
        match = CLASS.match(line)
        if match and not line.rstrip().endswith(";"):
            return match.group(1)
    return None


def check(root):
    derived = {}   # base class -> classes derived from it
    calls = []     # (file, line, class)
    for path in source_files(root):
        with open(path, encoding="utf-8", errors="replace") as f:
            lines = f.read().split("\n")
        rel = os.path.relpath(path, root)
        for number, line in enumerate(lines):
            match = CLASS.match(line)
            if match and match.group(2):
                for base in match.group(2).split(","):
                    named = BASE.match(base.strip())
                    if named:
                        derived.setdefault(named.group(1), set()).add(match.group(1))
            if CALL.search(line):
                calls.append((rel, number + 1, owner_of(lines, number)))

    def with_derived(name):
        seen, todo = set(), [name]
        while todo:
            current = todo.pop()
            if current in seen:
                continue
            seen.add(current)
            todo.extend(derived.get(current, ()))
        return seen

    faults = []
    listed = templates(root)
    for rel, number, owner in calls:
        if owner is None:
            faults.append("%s:%d: a sound played on its own entity by no class this check can name" % (rel, number))
            continue
        classes = with_derived(owner)
        for name, line, components in listed:
            users = sorted(classes.intersection(components))
            if users and AUDIO not in components:
                faults.append('%s:%d: %s plays a sound on its own entity, but template "%s" (%s:%d) has no %s'
                              % (rel, number, users[0], name, TEMPLATES, line, AUDIO))
    return faults


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    faults = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print("sound-owners: %d sound call(s) that no audio component hears" % len(faults))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
