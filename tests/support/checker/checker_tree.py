"""The small trees the tests of the tree checks under tools/ write, and the
run of a check over one.

    sys.path.insert(0, <tests/support/checker>)
    from checker_tree import write_tree, run_checker
"""

import os
import subprocess
import tempfile
import sys


def write_tree(root, files):
    """Writes {path relative to root: text}, making the folders."""
    for rel, text in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)


def run_checker(checker, root):
    """The check's run over root: its exit status and what it printed."""
    return subprocess.run([sys.executable, checker, root], capture_output=True, text=True)


def check_places(test, checker, cases, prefix):
    """Each case (what it shows, {file: text}, places reported) written as a
    tree of its own and checked: the check fails exactly when it reports a
    place, and the places it reports (the file:line before ": " of each of
    its lines that starts with prefix) are the case's, in order."""
    for what, files, places in cases:
        with test.subTest(what), tempfile.TemporaryDirectory() as root:
            write_tree(root, files)
            run = run_checker(checker, root)
            test.assertEqual(run.returncode, 1 if places else 0, run.stdout + run.stderr)
            reported = [line.split(": ", 1)[0] for line in run.stdout.splitlines() if line.startswith(prefix)]
            test.assertEqual(reported, places, run.stdout)


def check_whole_tree(test, checker):
    """The check passes over the tree it belongs to (the folder above its
    own)."""
    run = run_checker(checker, os.path.join(os.path.dirname(os.path.abspath(checker)), ".."))
    test.assertEqual(run.returncode, 0, run.stdout + run.stderr)
