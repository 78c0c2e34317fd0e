#!/usr/bin/env bash
# Builds the game and the local game server in Release, starts the server
# (on --port N, else on the deployment settings' gameServer port or, when
# another program holds that one, on a free port it names; players kept in
# the user folder's LocalServer/state.db), waits until it listens, runs the
# game against it and stops the server by its process id at the end; with
# --server HOST:PORT the game goes to that server instead and none is
# started. It exits non-zero when the game does, and when the server died
# during play. The game's listener
# creates its managers, the login screen preloads its resources step by step,
# the game logs in at the server (the login page's messaging-app button, or at
# once with the login kept from an earlier start) and moves on to the main
# menu. Without a display it runs under SDL's offscreen video driver,
# headless and for a limited number of frames (LUMORA_PLAY_FRAMES, default
# 150), so that CI can run it. Extra arguments go to the game (--help lists
# them).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/lumora-ccache}"
cmake -S . -B build/game -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMORA_TESTS=OFF
# The game target depends on every file of its built bundle.
cmake --build build/game --target lumora lumora_local_server
args=("$@")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
  if [ ${#args[@]} -eq 0 ]; then
    args=(--headless --frames "${LUMORA_PLAY_FRAMES:-150}")
  fi
fi
export LUMORA_BUNDLE="${LUMORA_BUNDLE:-$PWD/build/game/bundle}"
# --port N is the local server's; the game is sent to wherever it listens.
own_server=1
server_args=()
game_args=()
for ((i = 0; i < ${#args[@]}; ++i)); do
  if [ "${args[i]}" = "--port" ]; then
    [ $((i + 1)) -lt ${#args[@]} ] || { echo "play: --port needs a port number" >&2; exit 2; }
    server_args=(--port "${args[i + 1]}")
    i=$((i + 1))
    continue
  fi
  if [ "${args[i]}" = "--server" ]; then own_server=0; fi
  game_args+=("${args[i]}")
done
source tools/local-server.sh
trap stop_local_server EXIT
if [ "$own_server" = 1 ]; then
  start_local_server build/game/server/Program/lumora_local_server "${server_args[@]}"
  game_args+=(--server "127.0.0.1:$LOCAL_SERVER_PORT")
elif [ ${#server_args[@]} -gt 0 ]; then
  echo "play: --port is the local server's and goes without --server" >&2
  exit 2
fi
status=0
build/game/project/linux/Application/lumora "${game_args[@]}" || status=$?
# A server that died under the game is a failed run, however the game ended.
if ! local_server_alive && [ "$status" = 0 ]; then
  status=1
fi
exit "$status"
