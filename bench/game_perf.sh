#!/usr/bin/env bash
# What the Release game costs the machine, against a bare window that shows
# what the game shows: the game under a virtual X display (Xvfb, Mesa's
# software GL), driven by mouse (xdotool) against the local game server, and
# bench_bare_window on the same display, in a window of the same kind
# (GLView) that each frame clears and shows the rectangles the game showed
# in its last timed window (the game's LUMORA_SHOWN_RECORD, replayed).
#
#   start-up     launch to the game's first frame, which shows the login
#                page (its logo first), vs the bare window's first frame;
#                launch to the login buttons is printed beside it: they come
#                after the logo's fade in and out and the background's
#                opening, which the layout and the page time, not the
#                machine;
#   memory       VmRSS and VmHWM (/proc/PID/status) on the main menu and
#                during a quick game vs the bare window;
#   frame CPU    utime + stime (/proc/PID/stat, every thread) of the
#                process and of Xvfb (which does the showing's share of
#                the work for both) over a counted number of frames (the
#                "probe: frames N" lines) on the login page, the main menu,
#                during play and the quick game (a pair linked every 2 s, a
#                hand's pace), during a combo (pairs linked in chains, each
#                as soon as the last went, each with its particles), each
#                interleaved with the bare window replaying what the game
#                showed just before: the two run side by side and take
#                turns, one stopped (SIGSTOP) while the other is timed,
#                three rounds of one window each. Each side is rated by the least of its windows of
#                the same rounds: load from elsewhere on the machine only
#                adds CPU time to a window, and load that lasts a minute
#                weighs on both sides alike.
#
# Prints each figure with its baseline, the goals (start-up <= 3x bare,
# memory <= bare + 150 MB; frame CPU, the process's and Xvfb's together:
# the board screens, play and quick game, <= 3x the bare window, the combo
# <= 5 ms of the process's own CPU a frame, the login page and the main
# menu <= 3x) and one line "ratio: X", the login page's frame CPU over
# the bare window's. Checks what it measures: each screen is the one the
# game says it entered, each frame count grew, the game runs (not paused)
# when timed, pairs were linked where they should be; exits non-zero when a
# step fails, not when a goal is missed (the figures are for the record).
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
bare_pid=""
cleanup() {
  stop_pace
  [ -n "$pid" ] && kill -CONT "$pid" 2>/dev/null && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  [ -n "$bare_pid" ] && kill -CONT "$bare_pid" 2>/dev/null && kill "$bare_pid" 2>/dev/null && wait "$bare_pid" 2>/dev/null
  stop_local_server
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$out"
  return 0
}
trap cleanup EXIT

# Displays from :121 on, apart from the walks' (from :90); wide enough for
# the game and the bare window side by side, neither covering the other (a
# covered window shows less, and the mouse would reach the wrong one).
start_xvfb "$out" 121 1920x800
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

# CPU ticks (every thread, user + system) of the process, and of Xvfb.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
xvfb_ticks() { awk '{ print $14 + $15 }' "/proc/$xvfb_pid/stat"; }

# Milliseconds of CPU per frame over ticks t in f frames.
per_frame() { awk -v t="$1" -v f="$2" -v hz="$ticks_per_s" 'BEGIN { printf "%.2f", 1000 * t / hz / f }'; }

# Milliseconds of CPU per frame over at least n frames of the current
# process ($pid, $log), from one frame line to a later one: "process Xvfb".
# The frames' numbers go to window_first and window_end (a file, as this
# runs in a command substitution's subshell).
window_cpu() {
  local n=$1 start f0 t0 x0 f1 t1 x1
  start=$(frames_now)
  for _ in $(seq 1 3000); do [ "$(frames_now)" -gt "$start" ] && break; sleep 0.01; done
  f0=$(frames_now); t0=$(cpu_ticks); x0=$(xvfb_ticks)
  [ "$f0" -gt "$start" ] || fail "no frames told"
  for _ in $(seq 1 12000); do [ "$(frames_now)" -ge $((f0 + n)) ] && break; sleep 0.01; done
  f1=$(frames_now); t1=$(cpu_ticks); x1=$(xvfb_ticks)
  [ "$f1" -ge $((f0 + n)) ] || fail "the frames stopped at $f1"
  echo "$f0 $f1" >"$out/window"
  echo "$(per_frame $((t1 - t0)) $((f1 - f0))) $(per_frame $((x1 - x0)) $((f1 - f0)))"
}

least() { printf '%s\n' "$@" | sort -g | head -n1; }

# The bare window takes the place of the game as the current process while
# the game is stopped, and gives it back.
game_pid="" game_log=""
to_bare() {
  game_pid=$pid game_log=$log
  kill -STOP "$game_pid"
  kill -CONT "$bare_pid"
  pid=$bare_pid log=$bare_log
}
to_game() {
  kill -STOP "$bare_pid"
  kill -CONT "$game_pid"
  pid=$game_pid log=$game_log
}

# The rectangles the game showed in its last timed window, handed to the
# bare window to replay (a new file renamed into place, which it reads
# anew).
hand_over_shown() {
  local f0 f1
  read -r f0 f1 <"$out/window"
  awk -v a="$f0" -v b="$f1" '$1 >= a && $1 < b' "$out/shown.record" >"$out/replay.tmp"
  [ -s "$out/replay.tmp" ] || fail "the game recorded no rectangles shown in frames $f0 to $f1"
  mv "$out/replay.tmp" "$out/replay"
}

# A window of the bare window between two of the game's, replaying what
# the game showed in the one before.
bare_window_cpu() {
  local figure
  hand_over_shown
  to_bare
  figure=$(window_cpu "$1")
  to_game
  echo "$figure"
}

# The least of several "process Xvfb" figures, by their sum: "process Xvfb".
least_total() { printf '%s\n' "$@" | awk '{ t = $1 + $2; if (NR == 1 || t < best) { best = t; line = $0 } } END { print line }'; }

# Links the pair the board offers (the newest "probe: pair" line) at once
# and then every SECONDS, in the background, until stopped (stop_pace); the
# links made are counted in $out/paced. The first link comes at the start
# of the window, so a short window (--smoke, a slow machine) still has one.
pace_pid=""
start_pace() {
  local seconds=$1
  (
    while true; do
      line=$(grep -E "^probe: (gone )?pair " "$log" | tail -n1 | grep "^probe: pair " || true)
      if [ -n "$line" ]; then
        read -r _ _ ax ay bx by <<<"$line"
        xdotool mousemove --window "$window" "$ax" "$ay" click 1 mousemove --window "$window" "$bx" "$by" click 1
        echo >>"$out/paced"
      fi
      sleep "$seconds"
    done
  ) &
  pace_pid=$!
}
stop_pace() {
  if [ -n "$pace_pid" ]; then
    kill "$pace_pid" 2>/dev/null || true
    wait "$pace_pid" 2>/dev/null || true # a job ended by a signal reports it
  fi
  pace_pid=""
  return 0
}

# Three rounds of one game window and one bare window on the screen shown
# (with PACE seconds: a pair linked so often while the game is timed): the
# least of each side goes to cpu_KEY and bare_KEY ("process Xvfb").
rounds_cpu() {
  local key=$1 n=$2 pace=${3:-} game=() bare=()
  : >"$out/paced"
  for _ in 1 2 3; do
    [ -n "$pace" ] && start_pace "$pace"
    game+=("$(window_cpu "$n")")
    stop_pace
    bare+=("$(bare_window_cpu "$n")")
  done
  printf -v "cpu_$key" '%s' "$(least_total "${game[@]}")"
  printf -v "bare_$key" '%s' "$(least_total "${bare[@]}")"
  printf -v "paced_$key" '%s' "$(wc -l <"$out/paced")"
  if [ -n "$pace" ] && [ "$(wc -l <"$out/paced")" -lt 2 ]; then fail "no pairs linked on $key"; fi
  playing || fail "the game paused on $key (it lost the focus)"
}

# Whether the game runs: not paused since it last resumed (it pauses when
# its window loses the focus).
playing() { [ "$(grep -E '^probe: (paused|resumed)' "$log" | tail -n1)" != "probe: paused" ]; }

# Resident memory in MB: "rss hwm".
memory_mb() { awk '/^VmRSS:/ { r = $2 } /^VmHWM:/ { h = $2 } END { printf "%.1f %.1f", r / 1024, h / 1024 }' "/proc/$pid/status"; }

control_centre() {
  local x0 y0 x1 y1
  read -r x0 y0 x1 y1 _ <<<"$(grep "^probe: control $1 " "$log" | tail -n1 | cut -d' ' -f4-)" || true
  [ -n "${y1:-}" ] || fail "no $1 to click"
  echo "$(((x0 + x1) / 2)) $(((y0 + y1) / 2))"
}

# Waits until the control NAME has stood still for a count of frames (three
# looks of the probe, a page's slide or fade in takes six frames): a page
# that comes sliding in tells each place its button passes.
settled() {
  local name=$1 seen f
  for _ in $(seq 1 50); do
    seen=$(grep -c "^probe: \(gone \)\?control $name " "$log" || true)
    f=$(frames_now)
    for _ in $(seq 1 1000); do [ "$(frames_now)" -gt "$f" ] && break; sleep 0.01; done
    [ "$(frames_now)" -gt "$f" ] || return 1
    [ "$(grep -c "^probe: \(gone \)\?control $name " "$log" || true)" = "$seen" ] && return 0
  done
  return 1
}

click() {
  wait_for "control $1 " || fail "no $1 on screen"
  settled "$1" || fail "$1 never stood still"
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
  LUMORA_SHOWN_RECORD="$out/shown.record" "$game_bin" --probe --server "127.0.0.1:$LOCAL_SERVER_PORT" >"$log" 2>&1 &
  pid=$!
  window=""
  for _ in $(seq 1 600); do
    window=$(xdotool search --name '^Lumora$' 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    sleep 0.05
  done
  [ -n "$window" ] || fail "no game window"
  game_size=$(xdotool getwindowgeometry "$window" | awk '/Geometry:/ { split($2, a, "x"); print a[1], a[2] }')
  xdotool windowmove --sync "$window" 0 0
}

end_process() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
  stop_local_server
}

# The bare window of the game's size, started alone and stopped until its
# turn. Started before the game that it takes turns with: without a window
# manager SDL gives a new window the focus, which the game would lose and
# pause on.
start_bare() {
  local width height bare_window
  read -r width height <<<"$game_size"
  [ -n "${height:-}" ] || fail "the game window's size is not known"
  bare_log="$out/bare.log"
  log=$bare_log
  started=$(now_ms)
  "$bare_bin" "$width" "$height" "$out/replay" >"$bare_log" 2>&1 &
  bare_pid=$!
  pid=$bare_pid
  wait_for "first frame" || fail "the bare window drew no frame"
  startup_bare=$(($(now_ms) - started))
  bare_window=$(xdotool search --name '^Bare$' | head -n1)
  [ -n "$bare_window" ] || fail "no bare window"
  # Beside the game's place, neither covering the other.
  xdotool windowmove --sync "$bare_window" "$width" 0
  sleep 1
  read -r bare_rss bare_hwm <<<"$(memory_mb)"
  kill -STOP "$bare_pid"
  pid="" log=""
}

# Links pairs as a quick player does, in a chain, each as soon as the last
# went (the board's "pair" probe lines), while the frames are counted; ends
# when the count is reached. Sets VAR to "process Xvfb".
combo_cpu() {
  local var=$1 n=$2 start f0 t0 x0 f1 t1 x1 line ax ay bx by linked=0
  start=$(frames_now)
  for _ in $(seq 1 3000); do [ "$(frames_now)" -gt "$start" ] && break; sleep 0.01; done
  f0=$(frames_now); t0=$(cpu_ticks); x0=$(xvfb_ticks)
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
  f1=$(frames_now); t1=$(cpu_ticks); x1=$(xvfb_ticks)
  [ "$linked" -ge 2 ] || fail "no combo: $linked pairs linked"
  combo_pairs=$linked
  echo "$f0 $f1" >"$out/window"
  printf -v "$var" '%s' "$(per_frame $((t1 - t0)) $((f1 - f0))) $(per_frame $((x1 - x0)) $((f1 - f0)))"
}

# From the main menu into the tutorial's game, once its board offers a pair.
to_tutorial() {
  click Start_Button
  wait_for "screen Tutorial" || fail "the tutorial never came"
  click ContinueButton
  click Click_Button
  wait_for "pair " || fail "the board never offered a pair"
  sleep 1
}

# Fails when the tutorial's clock ran out while WHAT was timed.
tutorial_clock_left() {
  local left
  left=$(grep '^probe: text CountPB_Label ' "$log" | tail -n1 | cut -d' ' -f4)
  [ "${left:-0}" -gt 0 ] 2>/dev/null || fail "the tutorial's game ran out of time during the $1"
}

# The game, run 1: start-up alone; then, beside the bare window, the login
# page, the messaging-app login to the main menu (a new player's first login
# shows its reward page over the menu), then the tutorial's game: play.
start_game account
wait_for "first frame" || fail "the game drew no frame"
startup_game=$(($(now_ms) - started))
first_screen=$(grep -m1 '^probe: screen ' "$log" | cut -d' ' -f3)
[ "$first_screen" = Login ] || fail "the first frame showed ${first_screen:-no screen}, not the login page"
wait_for "control MivoLogin2_Button " || fail "the login page never came"
startup_buttons=$(($(now_ms) - started))
end_process
start_bare
start_game account
wait_for "control MivoLogin2_Button " || fail "the login page never came"
sleep 1
rounds_cpu login "$frames"
click MivoLogin2_Button
wait_for "page 24\$" || fail "the main menu never came"
sleep 2
read -r menu_rss menu_hwm <<<"$(memory_mb)"
rounds_cpu menu "$frames"
to_tutorial
rounds_cpu play "$frames" 2
tutorial_clock_left play
end_process

# The game, run 2: a new player's tutorial game again, for the combo: the
# tutorial's clock (a minute, running on while the game is stopped for the
# bare window's turn) holds the rounds of one screen, not of two on a
# loaded machine. Three rounds, each a window of links and one of the bare
# window replaying it, the least of each side. The tutorial's board is
# cleared in about twelve pairs, and the next one fades in over the whole
# screen: a round that takes that fade weighs more, as a busy minute does.
start_game account
wait_for "control MivoLogin2_Button " || fail "the login page never came"
click MivoLogin2_Button
wait_for "page 24\$" || fail "the main menu never came"
to_tutorial
combo_frames=$((frames < 60 ? 60 : frames))
combo_game=() combo_bare=() combo_linked=0
for _ in 1 2 3; do
  combo_cpu combo_round "$combo_frames"
  combo_game+=("$combo_round")
  combo_linked=$((combo_linked + combo_pairs))
  combo_bare+=("$(bare_window_cpu "$combo_frames")")
done
cpu_combo=$(least_total "${combo_game[@]}")
bare_combo=$(least_total "${combo_bare[@]}")
combo_pairs=$combo_linked
playing || fail "the game paused during the combo (it lost the focus)"
tutorial_clock_left combo
end_process

# The game, run 3: the guest's quick game.
start_game guest
click Testgame_Button
wait_for "screen PairlinkQuick" || fail "the quick game never came"
sleep 3
read -r quick_rss quick_hwm <<<"$(memory_mb)"
rounds_cpu quick "$frames" 2
end_process

# The figures, each with its baseline and goal.
read -r width height <<<"$game_size"
verdict() { awk -v v="$1" -v g="$2" 'BEGIN { print (v <= g ? "met" : "MISSED") }'; }
ratio_of() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / (b > 0 ? b : 0.01) }'; }
echo "window ${width}x${height}, frame CPU the least (process + Xvfb) of three windows of $frames frames, each followed by as many of the bare window replaying the rectangles it showed; CPU clock $ticks_per_s ticks/s"
startup_ratio=$(awk -v a="$startup_game" -v b="$startup_bare" 'BEGIN { printf "%.2f", a / (b > 0 ? b : 1) }')
echo "start-up: game $startup_game ms to its first frame (the login page), bare window $startup_bare ms: ${startup_ratio}x (goal <= 3x: $(verdict "$startup_ratio" 3)); the login buttons after $startup_buttons ms, past the logo and the background's opening"
for m in menu:"main menu" quick:"quick game"; do
  key=${m%%:*} what=${m#*:}
  rss_var=${key}_rss hwm_var=${key}_hwm
  extra=$(awk -v a="${!rss_var}" -v b="$bare_rss" 'BEGIN { printf "%.1f", a - b }')
  echo "memory, $what: VmRSS ${!rss_var} MB (VmHWM ${!hwm_var} MB), bare window VmRSS $bare_rss MB (VmHWM $bare_hwm MB): bare + $extra MB (goal <= bare + 150 MB: $(verdict "$extra" 150))"
done
# key:goal ratio (none for the combo):goal ms of the process's own CPU (the
# combo's only):what
sum() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a + b }'; }
for c in login:3::"login page" menu:3::"main menu" play:3::"play (tutorial game, $paced_play pairs at a hand's pace)" \
  combo::5:"combo ($combo_pairs pairs linked in chains in three windows)" \
  quick:3::"quick game ($paced_quick pairs at a hand's pace)"; do
  IFS=: read -r key goal_ratio goal_ms what <<<"$c"
  cpu_var=cpu_$key bare_var=bare_$key
  read -r own own_x <<<"${!cpu_var}"
  read -r bare bare_x <<<"${!bare_var}"
  ours=$(sum "$own" "$own_x") base=$(sum "$bare" "$bare_x")
  ratio=$(ratio_of "$ours" "$base")
  printf -v "total_$key" '%s %s' "$ours" "$base"
  line="frame CPU, $what: ours $ours ms (game $own + Xvfb $own_x), baseline $base ms (bare window $bare + Xvfb $bare_x): ${ratio}x"
  [ -n "$goal_ratio" ] && line+=" (goal <= ${goal_ratio}x: $(verdict "$ratio" "$goal_ratio"))"
  [ -n "$goal_ms" ] && line+=" (goal: the game's own <= $goal_ms ms: $(verdict "$own" "$goal_ms"))"
  echo "$line"
done
read -r login_ours login_base <<<"$total_login"
echo "ratio: $(ratio_of "$login_ours" "$login_base")"
