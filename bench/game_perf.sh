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
#   frame CPU    the time on a processor of every thread of the process
#                (/proc/PID/task/*/schedstat, in nanoseconds) and of Xvfb
#                (which does the showing's share of the work for both)
#                over a counted number of frames (the
#                "probe: frames N" lines) on the login page, the main menu,
#                during play and the quick game (a pair linked every 2 s, a
#                hand's pace), during a combo (pairs linked in chains, each
#                list of the board's linkable pairs clicked at once, each
#                link with its particles), each in three rounds: a window
#                of the game, then a window of the bare window replaying
#                what the game showed in it, the two side by side taking
#                turns, one stopped (SIGSTOP) while the other is timed. A
#                round's ratio is its game window over its bare window,
#                which load from elsewhere weighs alike when it lasts; each
#                screen is rated by the median of its rounds' ratios (its
#                own CPU, the combo's goal, by the median of its game
#                windows). Each round is printed as it ends; a round that
#                did not do what it times (play or the quick game that
#                linked no pair, a combo whose counter did not reach 2, a
#                chain of three, the game's clock out) is told and run
#                again, at most twice.
#
# The links are the game's own: its board lists the pairs it could link
# ("probe: pair", "probe: pairs") and counts those it linked ("probe:
# kills", "probe: combo"); a round counts what the game counted, not the
# clicks. The local game server runs with the bench's own settings: a quick
# game's clock (the tutorial's too) of 255 s, the longest it can give, so
# that its rounds, whose stopped turns its clock runs through, end before
# it does on a loaded machine.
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
  stop_linker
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

# The bundle's local server settings with the longest clock a quick game
# (and the tutorial's) can be given (a byte of seconds): the rounds of a
# screen, whose stopped turns the game's clock runs through, end before it.
python3 - "$build/bundle/Settings/local-server.json" "$out/local-server.json" <<'PY' || fail "cannot write the local server's settings"
import json, sys
settings = json.load(open(sys.argv[1]))
settings["quickTimeLimit"] = 255
settings["timeLimitWithPauses"] = max(settings.get("timeLimitWithPauses", 0), 255 + 20)
json.dump(settings, open(sys.argv[2], "w"))
PY
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# The script's own looks at the game cost the machine next to nothing: a
# look started no process (a subshell, grep, sleep) a few hundred times a
# second, which on a loaded or two-core machine took the processors from
# the game being timed. The log is read on from where the last look
# stopped, and waits are reads that time out.
#
# nap SECONDS: sleeps without starting a process (a read on a FIFO the
# script holds open at both ends, which nothing writes to).
mkfifo "$out/nap"
exec {nap_fd}<>"$out/nap"
nap() { read -r -t "$1" -u "$nap_fd" _ || true; }

# follow: reads the lines the current process's log ($log) gained since the
# last look. newest["LOG KIND"] is the newest probe line of each kind in
# LOG ("probe: frames 120" is of kind "frames", "probe: gone pairs ..." of
# "gone pairs"), newest_at["LOG KIND"] its line's number. A line still
# being written waits for its end. Never from a subshell ($(...)), which
# would read on the shell's own file offset and keep what it read: a
# background loop starts its own looks (unfollow).
declare -A follow_fd=() follow_part=() follow_n=() newest=() newest_at=()
follow() {
  local fd=${follow_fd[$log]:-} line="" rest key
  if [ -z "$fd" ]; then
    exec {fd}<"$log"
    follow_fd[$log]=$fd follow_part[$log]="" follow_n[$log]=0
  fi
  while IFS= read -r -u "$fd" line; do
    line=${follow_part[$log]}$line
    follow_part[$log]=""
    follow_n[$log]=$((${follow_n[$log]} + 1))
    case $line in
      "probe: gone "*) rest=${line#probe: gone } key="$log gone ${rest%% *}" ;;
      "probe: "*) rest=${line#probe: } key="$log ${rest%% *}" ;;
      *) continue ;;
    esac
    newest[$key]=$line newest_at[$key]=${follow_n[$log]}
  done
  follow_part[$log]+=$line
}
unfollow() { follow_fd=() follow_part=() follow_n=() newest=() newest_at=(); }

# Forgets what was read of the log LOG: a process starts writing it anew.
unfollow_log() {
  local fd=${follow_fd[$1]:-} key
  [ -z "$fd" ] || exec {fd}<&-
  unset "follow_fd[$1]" "follow_part[$1]" "follow_n[$1]"
  for key in "${!newest[@]}"; do
    [[ $key == "$1 "* ]] && unset "newest[$key]" "newest_at[$key]"
  done
  return 0
}

# The newest value of a probe line of the game as a whole ("frames",
# "kills", "combo"), or the default given: sets value.
probe_value() {
  follow
  value=${newest["$log $1"]:-probe: $1 $2}
  value=${value#probe: $1 }
  value=${value%% *}
}

# The newest frame count told, 0 before the first: sets seen_frames.
frames_now() {
  probe_value frames 0
  seen_frames=$value
}

# The newest line of a kind that no newer "gone" line took back ("pair",
# "pairs"), or nothing: sets standing.
standing_line() {
  follow
  standing=""
  if [ -n "${newest["$log $1"]:-}" ] && [ "${newest_at["$log $1"]}" -gt "${newest_at["$log gone $1"]:-0}" ]; then
    standing=${newest["$log $1"]}
  fi
}

# Waits (at most 60 s) for a probe line starting so; looks every 10 ms.
wait_for() {
  local line=$1
  for _ in $(seq 1 6000); do
    grep -q "^probe: $line" "$log" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    nap 0.01
  done
  return 1
}

# CPU time in nanoseconds (every thread's time on a processor, from the
# scheduler's own count: a tick of /proc/PID/stat is 10 ms, as much as a
# window of the login page costs) of a process. Printed with %.0f: mawk's
# %d stops at 2^31 - 1, about 2.1 s, past which every window read 0.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f", s }'; }

# Milliseconds of CPU per frame over ns nanoseconds in f frames.
per_frame() { awk -v t="$1" -v f="$2" 'BEGIN { printf "%.3f", t / 1e6 / f }'; }

# Milliseconds of CPU per frame over at least n frames of the current
# process ($pid, $log), from one frame line to a later one: "process Xvfb"
# into window_figure; the frames' numbers into $out/window. False, with the
# reason in window_failed, when the frames did not come or the CPU count did not grow.
window_cpu() {
  local n=$1 start f0 t0 x0 f1 t1 x1
  window_figure="" window_failed=""
  kill -0 "$pid" 2>/dev/null || { window_failed="the process $pid is gone"; return 1; }
  frames_now
  start=$seen_frames
  for _ in $(seq 1 3000); do frames_now && [ "$seen_frames" -gt "$start" ] && break; nap 0.01; done
  f0=$seen_frames t0=$(cpu_ns "$pid") x0=$(cpu_ns "$xvfb_pid")
  [ "$f0" -gt "$start" ] || { window_failed="no frames told after frame $start"; return 1; }
  for _ in $(seq 1 12000); do frames_now && [ "$seen_frames" -ge $((f0 + n)) ] && break; nap 0.01; done
  f1=$seen_frames t1=$(cpu_ns "$pid") x1=$(cpu_ns "$xvfb_pid")
  [ "$f1" -ge $((f0 + n)) ] || { window_failed="the frames stopped at $f1"; return 1; }
  [ "$t1" -gt "$t0" ] || { window_failed="the process's CPU count did not grow over frames $f0 to $f1"; return 1; }
  echo "$f0 $f1" >"$out/window"
  window_figure="$(per_frame $((t1 - t0)) $((f1 - f0))) $(per_frame $((x1 - x0)) $((f1 - f0)))"
}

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

# A window of the bare window after one of the game's, replaying what the
# game showed in it (window_figure, or false as window_cpu).
bare_window_cpu() {
  local status=0
  hand_over_shown
  to_bare
  window_cpu "$1" || status=1
  to_game
  return $status
}

# The median of numbers (the middle one of an odd count).
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# A hand that links the game's pairs while the game is timed, in the
# background until stopped (stop_linker):
#   pace   the pair the board could link now (the newest "probe: pair"
#          line), at once and then every 2 s, a hand's pace;
#   chain  every pair of the board's list of disjoint linkable pairs (the
#          newest "probe: pairs" line), clicked in one run, 0.1 s between
#          the tiles of a pair and 0.2 s between pairs, well inside the
#          combo time; then, once the game counted them or a second went
#          by, the next list: a chain that goes on as long as the window.
linker_pid=""
start_linker() {
  local how=$1
  (
    unfollow
    while true; do
      if [ "$how" = pace ]; then
        standing_line pair
        if [ -n "$standing" ]; then
          read -r _ _ ax ay bx by <<<"$standing"
          xdotool mousemove --window "$window" "$ax" "$ay" click 1 sleep 0.1 mousemove --window "$window" "$bx" "$by" click 1
        fi
        nap 2
        continue
      fi
      standing_line pairs
      if [ -n "$standing" ]; then
        read -r -a coords <<<"${standing#probe: pairs }"
        args=()
        for ((i = 0; i + 3 < ${#coords[@]}; i += 4)); do
          args+=(mousemove --window "$window" "${coords[i]}" "${coords[i + 1]}" click 1 sleep 0.1
            mousemove --window "$window" "${coords[i + 2]}" "${coords[i + 3]}" click 1 sleep 0.2)
        done
        probe_value kills 0
        kills=$value
        xdotool "${args[@]}"
        for _ in $(seq 1 10); do
          probe_value kills 0
          [ "$value" -gt "$kills" ] && break
          nap 0.1
        done
      else
        nap 0.1
      fi
    done
  ) &
  linker_pid=$!
}
stop_linker() {
  if [ -n "$linker_pid" ]; then
    kill "$linker_pid" 2>/dev/null || true
    wait "$linker_pid" 2>/dev/null || true # a job ended by a signal reports it
  fi
  linker_pid=""
  return 0
}

# The seconds left on the game's clock, as its head-up page reads them.
clock_left() { (grep '^probe: text CountPB_Label ' "$log" || echo "probe: text CountPB_Label 0") | tail -n1 | cut -d' ' -f4 | tr -cd '0-9'; }

# The rounds of one screen: a window of the game of n frames (with LINKER
# pace or chain linking pairs meanwhile), then a window of the bare window
# replaying what the game showed in it, three times. Each round is printed
# as it ends, with its ratio (game and Xvfb over the bare window and Xvfb)
# and what the game counted: the pairs it linked (its kills) and the
# highest link of its chains (its combo counter: 0 the first link of a
# chain, so 2 is a chain of three). A round whose game window did not do
# what it times is told and run again, at most twice: play and the quick
# game must link a pair, a combo must reach 2, the clock must still run at
# its end. Sets cpu_KEY and bare_KEY (the medians, "process Xvfb"),
# ratio_KEY (the median of the rounds' ratios), own_KEY (the median of the
# game's own CPU), linked_KEY and combo_KEY (all rounds' links, the highest
# combo).
rounds() {
  local key=$1 n=$2 how=${3:-} round=0 tries=0 game bare kills0 kills1 mark0 combo ratio why g gx b bx
  local -a games=() bares=() ratios=() owns=() xs=() bxs=()
  local linked=0 best=-1
  while [ "$round" -lt 3 ]; do
    tries=$((tries + 1))
    [ "$tries" -le 5 ] || fail "$key: two rounds of the three failed three times each"
    probe_value kills 0
    kills0=$value
    mark0=$(wc -l <"$log")
    [ -n "$how" ] && start_linker "$how"
    window_cpu "$n" || { stop_linker; fail "$key: the game's window failed: $window_failed"; }
    game=$window_figure
    stop_linker
    probe_value kills 0
    kills1=$value
    combo=$(awk -v m="$mark0" 'NR > m && $1 == "probe:" && $2 == "combo" && $3 + 0 > best + 0 { best = $3 } END { print best + 0 }' "$log")
    why=""
    if [ -n "$how" ] && [ "$kills1" -le "$kills0" ]; then why="no pair linked"; fi
    if [ "$how" = chain ] && [ "$combo" -lt 2 ]; then why="a chain of ${combo#-} links at most, no combo"; fi
    if [ -n "$how" ] && [ "$(clock_left)" -le 0 ] 2>/dev/null; then why="the game's clock ran out"; fi
    playing || why="the game paused (it lost the focus)"
    bare_window_cpu "$n" || fail "$key: the bare window's window failed: $window_failed$(tail -n 5 "$bare_log" | sed 's/^/; /')"
    bare=$window_figure
    if [ -n "$why" ]; then
      echo "game_perf: $key, round $((round + 1)), try $tries: void, $why (game $game, bare $bare); run again"
      continue
    fi
    round=$((round + 1))
    read -r g gx <<<"$game"
    read -r b bx <<<"$bare"
    ratio=$(awk -v g="$g" -v gx="$gx" -v b="$b" -v bx="$bx" 'BEGIN { d = b + bx; printf "%.2f", (g + gx) / (d > 0 ? d : 0.01) }')
    games+=("$g") xs+=("$gx") bares+=("$b") bxs+=("$bx") ratios+=("$ratio") owns+=("$g")
    linked=$((linked + kills1 - kills0))
    [ "$combo" -gt "$best" ] && best=$combo
    echo "game_perf: $key, round $round: game $g ms + Xvfb $gx ms a frame, bare window $b + $bx ms: ${ratio}x$([ -n "$how" ] && echo "; the game linked $((kills1 - kills0)) pairs (kills $kills0 -> $kills1), combo up to $combo")"
  done
  printf -v "cpu_$key" '%s %s' "$(median "${games[@]}")" "$(median "${xs[@]}")"
  printf -v "bare_$key" '%s %s' "$(median "${bares[@]}")" "$(median "${bxs[@]}")"
  printf -v "ratio_$key" '%s' "$(median "${ratios[@]}")"
  printf -v "own_$key" '%s' "$(median "${owns[@]}")"
  printf -v "linked_$key" '%s' "$linked"
  printf -v "combo_$key" '%s' "$best"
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
    frames_now
    f=$seen_frames
    for _ in $(seq 1 1000); do frames_now && [ "$seen_frames" -gt "$f" ] && break; nap 0.01; done
    [ "$seen_frames" -gt "$f" ] || return 1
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
  unfollow_log "$log"
  export LUMORA_HOME="$home" LUMORA_BUNDLE="$PWD/$build/bundle"
  start_local_server "$server_bin" --port 0 --settings "$out/local-server.json" >/dev/null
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
  unfollow_log "$log"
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

# From the main menu into the tutorial's game, once its board offers a pair.
to_tutorial() {
  click Start_Button
  wait_for "screen Tutorial" || fail "the tutorial never came"
  click ContinueButton
  click Click_Button
  wait_for "pair " || fail "the board never offered a pair"
  sleep 1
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
rounds login "$frames"
click MivoLogin2_Button
wait_for "page 24\$" || fail "the main menu never came"
sleep 2
read -r menu_rss menu_hwm <<<"$(memory_mb)"
rounds menu "$frames"
to_tutorial
rounds play "$frames" pace
end_process

# The game, run 2: a new player's tutorial game again, for the combo. The
# tutorial's board is cleared in about twelve pairs, and the next one
# fades in over the whole screen: a round that takes that fade weighs
# more, as a busy minute does.
start_game account
wait_for "control MivoLogin2_Button " || fail "the login page never came"
click MivoLogin2_Button
wait_for "page 24\$" || fail "the main menu never came"
to_tutorial
rounds combo "$((frames < 60 ? 60 : frames))" chain
end_process

# The game, run 3: the guest's quick game.
start_game guest
click Testgame_Button
wait_for "screen PairlinkQuick" || fail "the quick game never came"
sleep 3
read -r quick_rss quick_hwm <<<"$(memory_mb)"
rounds quick "$frames" pace
end_process

# The figures, each with its baseline and goal.
read -r width height <<<"$game_size"
verdict() { awk -v v="$1" -v g="$2" 'BEGIN { print (v <= g ? "met" : "MISSED") }'; }
echo "window ${width}x${height}, frame CPU of three rounds of $frames frames (the combo's at least 60), each a window of the game and one of the bare window replaying the rectangles it showed; each screen's ratio the median of its rounds'; CPU time as the scheduler counts it (/proc/PID/task/*/schedstat)"
startup_ratio=$(awk -v a="$startup_game" -v b="$startup_bare" 'BEGIN { printf "%.2f", a / (b > 0 ? b : 1) }')
echo "start-up: game $startup_game ms to its first frame (the login page), bare window $startup_bare ms: ${startup_ratio}x (goal <= 3x: $(verdict "$startup_ratio" 3)); the login buttons after $startup_buttons ms, past the logo and the background's opening"
for m in menu:"main menu" quick:"quick game"; do
  key=${m%%:*} what=${m#*:}
  rss_var=${key}_rss hwm_var=${key}_hwm
  extra=$(awk -v a="${!rss_var}" -v b="$bare_rss" 'BEGIN { printf "%.1f", a - b }')
  echo "memory, $what: VmRSS ${!rss_var} MB (VmHWM ${!hwm_var} MB), bare window VmRSS $bare_rss MB (VmHWM $bare_hwm MB): bare + $extra MB (goal <= bare + 150 MB: $(verdict "$extra" 150))"
done
# key:goal ratio:goal ms of the process's own CPU (the combo's only):what
for c in login:3::"login page" menu:3::"main menu" \
  play:3::"play (tutorial game, $linked_play pairs linked at a hand's pace)" \
  combo::5:"combo ($linked_combo pairs linked in chains, the game's combo counter up to $combo_combo)" \
  quick:3::"quick game ($linked_quick pairs linked at a hand's pace)"; do
  IFS=: read -r key goal_ratio goal_ms what <<<"$c"
  cpu_var=cpu_$key bare_var=bare_$key ratio_var=ratio_$key own_var=own_$key
  read -r own own_x <<<"${!cpu_var}"
  read -r bare bare_x <<<"${!bare_var}"
  ratio=${!ratio_var}
  line="frame CPU, $what: the rounds' medians: game $own + Xvfb $own_x ms a frame, bare window $bare + Xvfb $bare_x ms; the median of the rounds' ratios ${ratio}x"
  [ -n "$goal_ratio" ] && line+=" (goal <= ${goal_ratio}x: $(verdict "$ratio" "$goal_ratio"))"
  [ -n "$goal_ms" ] && line+=" (goal: the game's own <= $goal_ms ms: $(verdict "${!own_var}" "$goal_ms"))"
  echo "$line"
done
echo "ratio: $ratio_login"
