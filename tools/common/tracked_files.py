"""The files of the tree that the CI checks read, shared by tools/*.py."""

import os
import subprocess


def tracked_files(root):
    """The files git tracks under root, relative to it; outside a git
    checkout every file under root but build/ and hidden folders."""
    try:
        out = subprocess.run(["git", "-C", root, "ls-files", "-z"], check=True,
                             capture_output=True).stdout.decode()
        return [p for p in out.split("\0") if p]
    except (OSError, subprocess.CalledProcessError):
        files = []
        for base, dirs, names in os.walk(root):
            dirs[:] = [d for d in dirs if not d.startswith(".")
                       and os.path.relpath(os.path.join(base, d), root) != "build"]
            files += [os.path.relpath(os.path.join(base, f), root) for f in names]
        return files
