#!/usr/bin/env bash
# Runs the game headless for a few seconds from the Release build that
# tools/release.sh made: the listener, its managers and the preloading steps
# must reach the splash screen and the game must end cleanly. The local game
# server runs beside it on a port the system picks, and a recorded
# messaging-app login signs the game in there at start: the server's state
# must hold that login afterwards. It plays in a user folder of its own so a
# developer's saves are never touched.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/builds.sh
build=build/release
if [ ! -f "$build/build.ninja" ]; then
  configure_release
fi
cmake --build "$build" --target lumora lumora_local_server loginrecord
home=$(mktemp -d)
source tools/local-server.sh
trap 'stop_local_server; rm -rf "$home"' EXIT
export LUMORA_HOME="$home" LUMORA_BUNDLE="$PWD/$build/bundle"
open_id=play-smoke-player
printf 'play-smoke-token-%s\n' "$$" | "$build/tools/loginrecord/loginrecord" "$open_id"
start_local_server "$build/server/Program/lumora_local_server" --port 0
SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null \
  timeout 120 "$build/project/linux/Application/lumora" --headless --frames "${LUMORA_PLAY_FRAMES:-600}" \
  --server "127.0.0.1:$LOCAL_SERVER_PORT"
logins=$(sqlite3 -readonly "$home/LocalServer/state.db" \
  "SELECT COUNT(*) FROM players WHERE open_id = '$open_id' AND last_login_day >= 0")
if [ "$logins" != 1 ]; then
  echo "play smoke: the game did not log in at the local game server" >&2
  exit 1
fi
echo "play smoke: the game ran headless, logged in at the local game server and ended cleanly"
