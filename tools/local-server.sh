# Sourced by tools/play.sh and tools/play-smoke.sh: starts the local game
# server in the background and waits until it listens, and stops it by its
# process id.
#
#   start_local_server BINARY [ARGS...]   sets LOCAL_SERVER_PID, LOCAL_SERVER_PORT
#   local_server_alive                    fails, saying so and how (exit
#                                         status or signal), when the server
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
  # One look at the process's state: an ended child that the shell has not
  # reaped yet still takes signals (state Z), and the shell may reap it
  # between two looks, so no second look may count it alive.
  local state
  state=$(sed -n 's/^[0-9]* (.*) \([A-Za-z]\).*/\1/p' "/proc/$LOCAL_SERVER_PID/stat" 2>/dev/null || true)
  if [ -n "$state" ] && [ "$state" != Z ] && [ "$state" != X ]; then
    return 0
  fi
  local status=0
  wait "$LOCAL_SERVER_PID" 2>/dev/null || status=$?
  echo "the local game server (pid $LOCAL_SERVER_PID) died during play: $(server_end "$status")" >&2
  LOCAL_SERVER_PID=""
  return 1
}

# How the server ended, from its exit status as the shell's wait gives it:
# above 128 a signal it did not catch; 0 with its own "stopped by" line a
# signal it caught (one that came from outside this script).
server_end() {
  local status=$1
  if [ "$status" -gt 128 ]; then
    echo "killed by signal $((status - 128)) (SIG$(kill -l "$((status - 128))" 2>/dev/null || echo '?'))"
    return
  fi
  local stopped
  stopped=$(grep -m1 '^stopped by ' "${LOCAL_SERVER_OUT:-/dev/null}" 2>/dev/null || true)
  if [ -n "$stopped" ]; then
    echo "$stopped, exit status $status"
  else
    echo "exit status $status"
  fi
}

stop_local_server() {
  if [ -n "${LOCAL_SERVER_PID:-}" ]; then
    kill "$LOCAL_SERVER_PID" 2>/dev/null || true
    wait "$LOCAL_SERVER_PID" 2>/dev/null || true
    LOCAL_SERVER_PID=""
  fi
  rm -f "${LOCAL_SERVER_OUT:-}"
}
