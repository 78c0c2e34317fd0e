#!/usr/bin/env bash
# What the Release game costs the machine, against a bare window: the game
# under a virtual X display (Xvfb, Mesa's software GL), driven by mouse
# (xdotool) against the local game server, and bench_bare_window (an SDL2
# window of the same size with a GLES2 context that clears and swaps each
# 33 ms frame) on the same display.
#
#   start-up     launch to the game's first frame, which shows the login
#                page (its logo first), vs the bare window's first frame;
#                launch to the login buttons is printed beside it: they come
#                after the logo's fade in and out and the background's
#                opening, which the layout and the page time, not the
#                machine;
#   memory       VmRSS and VmHWM (/proc/PID/status) on the main menu and
#                during a quick game vs the bare window;
#   frame CPU    utime + stime (/proc/PID/stat, every thread) over a counted
#                number of frames (the "probe: frames N" lines) on the login
#                page, the main menu, during play and during a combo (pairs
#                linked one after another, each with its particles) vs the
#                bare window; each screen but the combo is rated by the
#                least of three windows in a row: load from elsewhere on the
#                machine only adds CPU time to a window (the same build has
#                measured from 4.4 to 9.2 ms a frame in play within minutes
#                on a shared machine).
#
# Prints each figure with its baseline, the goals (start-up <= 3x bare,
# memory <= bare + 150 MB, frame CPU <= 1/4 of the 33 ms frame on every
# screen) and one line "ratio: X", the login page's frame CPU over the bare
# window's. Checks what it measures: each screen is the one the game says it
# entered, each frame count grew; exits non-zero when a step fails, not when
# a goal is missed (the figures are for the record).
#
# Usage: bench/game_perf.sh BUILD_DIR [--smoke]   (fewer frames with --smoke)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: bench/game_perf.sh BUILD_DIR [--smoke]}
frames=100
[ "${2:-}" = --smoke ] && frames=30
game_bin="$build/project/linux/Application/lumora"
server_bin="$build/server/Program/lumora_local_server"
bare_bin="$build/bench/bench_bare_window"
for b in "$game_bin" "$server_bin" "$bare_bin"; do
  [ -x "$b" ] || { echo "game_perf: $b is not built" >&2; exit 1; }
done
for tool in Xvfb xdotool xdpyinfo; do
  command -v "$tool" >/dev/null || { echo "game_perf: $tool is not installed (tools/deps.sh)" >&2; exit 1; }
done

source tools/local-server.sh
source tools/common/xvfb.sh
out=$(mktemp -d)
xvfb_pid=""
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  stop_local_server
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$out"
  return 0
}
trap cleanup EXIT

# Displays from :121 on, apart from the walks' (from :90).
start_xvfb "$out" 121
export SDL_VIDEODRIVER=x11 LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null

fail() { echo "game_perf: $1" >&2; [ -n "${log:-}" ] && tail -n 15 "$log" >&2; exit 1; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
ticks_per_s=$(getconf CLK_TCK)

# Waits (at most 60 s) for a probe line starting so; polls every 10 ms.
wait_for() {
  local line=$1
  for _ in $(seq 1 6000); do
    grep -q "^probe: $line" "$log" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.01
  done
  return 1
}

# The newest frame count told, 0 before the first.
frames_now() { (grep '^probe: frames ' "$log" || echo "probe: frames 0") | tail -n1 | cut -d' ' -f3; }

# CPU ticks (every thread, user + system) of the process.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }

# Milliseconds of CPU per frame over at least n frames, from one frame line
# to a later one, three windows in a row: the least goes to the named
# variable.
frame_cpu() {
  local var=$1 n=$2 start f0 t0 f1 t1 figures=()
  start=$(frames_now)
  for _ in $(seq 1 3000); do [ "$(frames_now)" -gt "$start" ] && break; sleep 0.01; done
  f0=$(frames_now); t0=$(cpu_ticks)
  [ "$f0" -gt "$start" ] || fail "no frames told on $var"
  for _ in 1 2 3; do
    for _ in $(seq 1 12000); do [ "$(frames_now)" -ge $((f0 + n)) ] && break; sleep 0.01; done
    f1=$(frames_now); t1=$(cpu_ticks)
    [ "$f1" -ge $((f0 + n)) ] || fail "$var: the frames stopped at $f1"
    figures+=("$(awk -v t=$((t1 - t0)) -v f=$((f1 - f0)) -v hz="$ticks_per_s" 'BEGIN { printf "%.2f", 1000 * t / hz / f }')")
    f0=$f1; t0=$t1
  done
  printf -v "$var" '%s' "$(printf '%s\n' "${figures[@]}" | sort -g | head -n1)"
}

# Resident memory in MB: "rss hwm".
memory_mb() { awk '/^VmRSS:/ { r = $2 } /^VmHWM:/ { h = $2 } END { printf "%.1f %.1f", r / 1024, h / 1024 }' "/proc/$pid/status"; }

control_centre() {
  local x0 y0 x1 y1
  read -r x0 y0 x1 y1 _ <<<"$(grep "^probe: control $1 " "$log" | tail -n1 | cut -d' ' -f4-)" || true
  [ -n "${y1:-}" ] || fail "no $1 to click"
  echo "$(((x0 + x1) / 2)) $(((y0 + y1) / 2))"
}

click() {
  wait_for "control $1 " || fail "no $1 on screen"
  local xy
  xy=$(control_centre "$1")
  xdotool mousemove --window "$window" $xy click 1
}

start_game() {
  local name=$1
  home=$(mktemp -d -p "$out")
  log="$out/$name.log"
  export LUMORA_HOME="$home" LUMORA_BUNDLE="$PWD/$build/bundle"
  start_local_server "$server_bin" --port 0 >/dev/null
  started=$(now_ms)
  "$game_bin" --probe --server "127.0.0.1:$LOCAL_SERVER_PORT" >"$log" 2>&1 &
  pid=$!
  window=""
  for _ in $(seq 1 600); do
    window=$(xdotool search --name '^Lumora$' 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    sleep 0.05
  done
  [ -n "$window" ] || fail "no game window"
  game_size=$(xdotool getwindowgeometry "$window" | awk '/Geometry:/ { split($2, a, "x"); print a[1], a[2] }')
}

end_process() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
  stop_local_server
}

# Links pairs as a quick player does, each as soon as the last went (the
# board's "pair" probe lines), while the frames are counted; ends when the
# count is reached or the board has no pair left.
combo_cpu() {
  local var=$1 n=$2 start f0 t0 f1 t1 line ax ay bx by linked=0
  start=$(frames_now)
  for _ in $(seq 1 3000); do [ "$(frames_now)" -gt "$start" ] && break; sleep 0.01; done
  f0=$(frames_now); t0=$(cpu_ticks)
  while [ "$(frames_now)" -lt $((f0 + n)) ]; do
    line=$(grep -E "^probe: (gone )?pair " "$log" | tail -n1 | grep "^probe: pair " || true)
    if [ -n "$line" ]; then
      read -r _ _ ax ay bx by <<<"$line"
      xdotool mousemove --window "$window" "$ax" "$ay" click 1 mousemove --window "$window" "$bx" "$by" click 1
      linked=$((linked + 1))
    fi
    kill -0 "$pid" 2>/dev/null || fail "the game ended during the combo"
    sleep 0.4
  done
  f1=$(frames_now); t1=$(cpu_ticks)
  [ "$linked" -ge 2 ] || fail "no combo: $linked pairs linked"
  combo_pairs=$linked
  printf -v "$var" '%s' "$(awk -v t=$((t1 - t0)) -v f=$((f1 - f0)) -v hz="$ticks_per_s" 'BEGIN { printf "%.2f", 1000 * t / hz / f }')"
}

# The game, run 1: login page, then the messaging-app login to the main
# menu (a new player's first login shows its reward page over the menu),
# then the tutorial's game: play, and a combo.
start_game account
wait_for "first frame" || fail "the game drew no frame"
startup_game=$(($(now_ms) - started))
first_screen=$(grep -m1 '^probe: screen ' "$log" | cut -d' ' -f3)
[ "$first_screen" = Login ] || fail "the first frame showed ${first_screen:-no screen}, not the login page"
wait_for "control MivoLogin2_Button " || fail "the login page never came"
startup_buttons=$(($(now_ms) - started))
sleep 1
frame_cpu cpu_login "$frames"
click MivoLogin2_Button
wait_for "page 24" || fail "the main menu never came"
sleep 2
read -r menu_rss menu_hwm <<<"$(memory_mb)"
frame_cpu cpu_menu "$frames"
click Start_Button
wait_for "screen Tutorial" || fail "the tutorial never came"
click ContinueButton
click Click_Button
wait_for "pair " || fail "the board never offered a pair"
sleep 1
frame_cpu cpu_play "$frames"
combo_cpu cpu_combo "$((frames < 60 ? 60 : frames))"
end_process

# The game, run 2: the guest's quick game.
start_game guest
click Testgame_Button
wait_for "screen PairlinkQuick" || fail "the quick game never came"
sleep 3
read -r quick_rss quick_hwm <<<"$(memory_mb)"
frame_cpu cpu_quick "$frames"
end_process

# The bare window of the game's size.
log="$out/bare.log"
read -r width height <<<"$game_size"
[ -n "${height:-}" ] || fail "the game window's size is not known"
started=$(now_ms)
"$bare_bin" "$width" "$height" >"$log" 2>&1 &
pid=$!
wait_for "first frame" || fail "the bare window drew no frame"
startup_bare=$(($(now_ms) - started))
sleep 1
frame_cpu cpu_bare "$frames"
read -r bare_rss bare_hwm <<<"$(memory_mb)"
end_process

# The figures, each with its baseline and goal.
goal_frame=$(awk 'BEGIN { printf "%.2f", 33 / 4 }')
verdict() { awk -v v="$1" -v g="$2" 'BEGIN { print (v <= g ? "met" : "MISSED") }'; }
echo "window ${width}x${height}, frame CPU the least of three windows of $frames frames (the combo one window), CPU clock $ticks_per_s ticks/s"
startup_ratio=$(awk -v a="$startup_game" -v b="$startup_bare" 'BEGIN { printf "%.2f", a / (b > 0 ? b : 1) }')
echo "start-up: game $startup_game ms to its first frame (the login page), bare window $startup_bare ms: ${startup_ratio}x (goal <= 3x: $(verdict "$startup_ratio" 3)); the login buttons after $startup_buttons ms, past the logo and the background's opening"
for m in menu:"main menu" quick:"quick game"; do
  key=${m%%:*} what=${m#*:}
  rss_var=${key}_rss hwm_var=${key}_hwm
  extra=$(awk -v a="${!rss_var}" -v b="$bare_rss" 'BEGIN { printf "%.1f", a - b }')
  echo "memory, $what: VmRSS ${!rss_var} MB (VmHWM ${!hwm_var} MB), bare window VmRSS $bare_rss MB (VmHWM $bare_hwm MB): bare + $extra MB (goal <= bare + 150 MB: $(verdict "$extra" 150))"
done
for c in login:"login page" menu:"main menu" play:"play (tutorial game)" combo:"combo ($combo_pairs pairs linked)" quick:"quick game"; do
  key=${c%%:*} what=${c#*:}
  var=cpu_$key
  ratio=$(awk -v a="${!var}" -v b="$cpu_bare" 'BEGIN { printf "%.2f", a / (b > 0 ? b : 0.01) }')
  echo "frame CPU, $what: ${!var} ms, bare window $cpu_bare ms: ${ratio}x (goal <= $goal_frame ms: $(verdict "${!var}" "$goal_frame"))"
done
echo "ratio: $(awk -v a="$cpu_login" -v b="$cpu_bare" 'BEGIN { printf "%.2f", a / (b > 0 ? b : 0.01) }')"
