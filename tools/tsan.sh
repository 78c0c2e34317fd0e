#!/usr/bin/env bash
# Builds the tests of the modules that run work on threads of their own with
# ThreadSanitizer, in a build folder of their own, and runs them. Any test
# failure or race report makes it exit non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
source tools/builds.sh

# The sound channel lock and sound thread, the streaming workers, the HTTP
# client's request threads, the sockets' host-name lookup thread and the
# main-thread queue (the platform layer and the frame work drain it), the
# analytics record store and its write-behind queue (used from the SDK's
# operation threads), the SDKs' run loops and operation queues, and the
# analytics transport, core, events and interface (request handler threads),
# the game-server socket loop of the fake and the local server, and the
# downloads of resource packages and avatars (installed and written on the
# HTTP clients' threads).
targets=(
  np_sound_tests
  v3o_sound_tests
  np_render_tests
  np_network_tests
  np_socket_tests
  v3o_platform_tests
  v3o_framework_tests
  ana_store_test
  ana_record_queue_test
  sdk_common_test
  ana_transport_test
  ana_core_test
  ana_eventrecord_test
  ana_interface_test
  fake_game_server_tests
  local_server_tests
  resource_update_tests
  np_user_image_tests
)

configure_tsan
cmake --build build/tsan --target "${targets[@]}"
labels="^($(IFS='|'; echo "${targets[*]}"))\$"
# A race report fails the test that made it (the process exits with 66).
export TSAN_OPTIONS="${TSAN_OPTIONS:-second_deadlock_stack=1 history_size=4}"
ctest --test-dir build/tsan -L "$labels" --output-on-failure --no-tests=error -j "$(nproc)" "$@"
