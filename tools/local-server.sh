# Sourced by tools/play.sh and tools/play-smoke.sh: starts the local game
# server in the background and waits until it listens, and stops it by its
# process id.
#
#   start_local_server BINARY [ARGS...]   sets LOCAL_SERVER_PID, LOCAL_SERVER_PORT
#   local_server_alive                    fails, saying so, when the server
#                                         ended by itself
#   stop_local_server

start_local_server() {
  local bin=$1
  shift
  LOCAL_SERVER_OUT=$(mktemp)
  "$bin" "$@" >"$LOCAL_SERVER_OUT" &
  LOCAL_SERVER_PID=$!
  local line=""
  for _ in $(seq 1 100); do
    line=$(grep -m1 '^listening on 127\.0\.0\.1:' "$LOCAL_SERVER_OUT" || true)
    if [ -n "$line" ]; then
      LOCAL_SERVER_PORT=${line##*:}
      echo "local game server: pid $LOCAL_SERVER_PID, 127.0.0.1:$LOCAL_SERVER_PORT"
      return 0
    fi
    if ! kill -0 "$LOCAL_SERVER_PID" 2>/dev/null; then
      break
    fi
    sleep 0.1
  done
  echo "local game server did not start listening" >&2
  stop_local_server
  return 1
}

local_server_alive() {
  if [ -z "${LOCAL_SERVER_PID:-}" ]; then
    return 0
  fi
  # An ended child that the shell has not reaped yet still takes signals.
  if kill -0 "$LOCAL_SERVER_PID" 2>/dev/null &&
    ! grep -q '^[0-9]* (.*) Z' "/proc/$LOCAL_SERVER_PID/stat" 2>/dev/null; then
    return 0
  fi
  local status=0
  wait "$LOCAL_SERVER_PID" 2>/dev/null || status=$?
  echo "the local game server (pid $LOCAL_SERVER_PID) died during play, exit status $status" >&2
  LOCAL_SERVER_PID=""
  return 1
}

stop_local_server() {
  if [ -n "${LOCAL_SERVER_PID:-}" ]; then
    kill "$LOCAL_SERVER_PID" 2>/dev/null || true
    wait "$LOCAL_SERVER_PID" 2>/dev/null || true
    LOCAL_SERVER_PID=""
  fi
  rm -f "${LOCAL_SERVER_OUT:-}"
}
