#!/usr/bin/env bash
# Runs every test program that holds the fake game server again, each of the
# server's answers sent 100 ms late (LUMORA_SLOW_SERVER_MS): a test whose wait
# ends after a pause or a count of frames instead of on the answer fails here,
# as it would at random on a busy machine. Uses the sanitizer build that
# tools/test.sh made, and builds it first when run alone.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
source tools/builds.sh
configure_test >/dev/null
cmake --build build/test
# The programs that hold the fake server carry the variable's name.
labels=$(ctest --test-dir build/test --show-only=json-v1 | python3 -c '
import json, subprocess, sys
labels = set()
for test in json.load(sys.stdin)["tests"]:
    program = test["command"][0]
    if subprocess.run(["grep", "-q", "LUMORA_SLOW_SERVER_MS", program]).returncode == 0:
        for prop in test.get("properties", []):
            if prop["name"] == "LABELS":
                labels.update(prop["value"])
if not labels:
    sys.exit("no test program holds the fake game server")
print("^(" + "|".join(sorted(labels)) + ")$")
')
# The tests mostly wait on the late answers: twice the usual jobs keep the
# cores busy.
LUMORA_SLOW_SERVER_MS=${LUMORA_SLOW_SERVER_MS:-100} \
  ctest --test-dir build/test --output-on-failure --no-tests=error -j "$((2 * $(test_jobs)))" -L "$labels" "$@"
