#!/usr/bin/env python3
"""Fails when a test source is compiled into no target, or listed twice.

A test source is a C or C++ source file (.c, .cc, .cpp, .cxx) under tests/.
It is compiled into a target when some CMake file of the tree (a
CMakeLists.txt or a .cmake file) names it as a word of a command: relative to
that file's folder, or through ${CMAKE_CURRENT_SOURCE_DIR},
${CMAKE_CURRENT_LIST_DIR}, ${PROJECT_SOURCE_DIR}, ${CMAKE_SOURCE_DIR} or a
variable the file set to a path before. A test file that nothing names is
never built, so its cases never run and its faults go unseen.

A command that names the same source twice (a lumora_test() whose SOURCES
list one file again) is reported as well: CMake builds it once, and the
second entry only misleads a reader of the list.

    python3 tools/test-sources.py [ROOT]

Reads the files git tracks (every file under ROOT, build/ excepted, outside
a git checkout). Prints each fault and exits 1 when there is one; runs in a
fraction of a second, without a build.
"""

import os
import re
import sys

# The shared helper, without leaving compiled files in the checkout.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "common"))
from tracked_files import tracked_files  # noqa: E402

SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".cxx")

# A CMake command: its name and its parenthesised arguments (which may span
# lines and hold nested parentheses, as in generator expressions).
COMMAND = re.compile(r"([A-Za-z_]\w*)\s*\(")
VARIABLE = re.compile(r"\$\{(\w+)\}")




def strip_comments(text):
    """The CMake text without its comments; quoted text is kept."""
    out = []
    for line in text.split("\n"):
        quoted = False
        for i, ch in enumerate(line):
            if ch == '"':
                quoted = not quoted
            elif ch == "#" and not quoted:
                line = line[:i]
                break
        out.append(line)
    return "\n".join(out)


def commands(text):
    """Each command of a CMake text as (name, list of argument words)."""
    pos = 0
    while True:
        m = COMMAND.search(text, pos)
        if not m:
            return
        depth = 1
        i = m.end()
        while i < len(text) and depth > 0:
            if text[i] == "(":
                depth += 1
            elif text[i] == ")":
                depth -= 1
            i += 1
        body = text[m.end():i - 1]
        words = [w.strip('"') for w in re.split(r"[\s()]+", body) if w.strip('"')]
        yield m.group(1).lower(), words
        pos = i


def resolve(word, folder, variables):
    """The tree path a word names, or None when it holds an unknown variable."""
    def value(m):
        return variables.get(m.group(1), "\0")
    path = VARIABLE.sub(value, word)
    if "\0" in path or "$" in path:
        return None
    if not os.path.isabs(path):
        path = os.path.join(folder, path)
    return os.path.normpath(path)


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    files = tracked_files(root)
    sources = sorted(f for f in files if f.startswith("tests/") and f.endswith(SOURCE_SUFFIXES))
    cmake_files = sorted(f for f in files
                         if os.path.basename(f) == "CMakeLists.txt" or f.endswith(".cmake"))

    named = set()
    faults = []
    for cmake_file in cmake_files:
        path = os.path.join(root, cmake_file)
        try:
            with open(path, encoding="utf-8", errors="replace") as f:
                text = strip_comments(f.read())
        except OSError:
            continue
        folder = os.path.dirname(path)
        variables = {"CMAKE_CURRENT_SOURCE_DIR": folder, "CMAKE_CURRENT_LIST_DIR": folder,
                     "PROJECT_SOURCE_DIR": root, "CMAKE_SOURCE_DIR": root}
        for name, words in commands(text):
            if name == "set" and len(words) == 2:
                target = resolve(words[1], folder, variables)
                if target is not None and ("/" in words[1] or "$" in words[1]):
                    variables[words[0]] = target
            counts = {}
            for word in words:
                if not word.endswith(SOURCE_SUFFIXES):
                    continue
                target = resolve(word, folder, variables)
                if target is None:
                    continue
                relative = os.path.relpath(target, root)
                named.add(relative)
                counts[word] = counts.get(word, 0) + 1
            for word, count in counts.items():
                if count > 1 and word.endswith(SOURCE_SUFFIXES):
                    target = os.path.relpath(resolve(word, folder, variables), root)
                    if target.startswith("tests/"):
                        faults.append(f"{cmake_file}: {name}({words[0]} ...) lists {word} {count} times")

    for source in sources:
        if source not in named:
            faults.append(f"{source}: compiled into no target (no CMake file lists it)")

    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} fault(s): list each test source once, in the CMakeLists.txt of its folder")
        return 1
    print(f"test sources: {len(sources)}, each compiled into a target once")
    return 0


if __name__ == "__main__":
    sys.exit(main())
