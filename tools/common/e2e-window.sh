# Sourced by the walks through the game in a virtual X display (tools/e2e.sh,
# tools/e2e-failures.sh), after tools/local-server.sh: the display, the
# Release game in it, its probe lines, clicks and the checks of what a
# screenshot shows. The sourcing script defines `fail STEP MESSAGE` (exits);
# the game runs in the user folder in home.
#
#   build_for_walk TARGETS...   the Debian packages, then the targets in the
#                               Release build folder (sets build)
#   start_xvfb OUT_DIR          sets xvfb_pid and DISPLAY (a free display,
#                               tools/common/xvfb.sh)
#   launch_game LOG [ARGS...]   the game with --probe and ARGS, output in LOG,
#                               over the bundle game_bundle names (the
#                               Release build's when it is empty);
#                               sets game_pid (the game's own process) and
#                               window (waited for while the game runs,
#                               at most 3 minutes), and mark to 0. When
#                               game_tracer holds a tracer's command
#                               (strace ... -o FILE), the game runs under
#                               it and tracer_pid is the tracer's.
#   end_game [keep]             ends the game by its own pid (then waits for
#                               its tracer, whose record is then complete)
#                               and the local server, removes home (with
#                               keep: leaves it, for a run that goes on
#                               with the same player and server state)
#   cleanup_walk                all of it and the display (the EXIT trap)
#   control_rect LOG NAME       the newest probe rectangle of a control
#                               still on screen (NAME@ANCHOR: the one in
#                               the list row of control ANCHOR)
#   wait_control LOG NAME       until that control is on screen (60 s)
#   wait_for LOG LINE [SECONDS] until the log holds "probe: LINE..." after
#                               the last click (mark) (60 s)
#   click_control STEP LOG NAME a click at the centre of a control, once
#                               shown, checked by the probe's touch line to
#                               have reached that control; sets mark
#   check_control STEP PNG LOG NAME[:text]   the control is drawn (a caption)

source tools/common/xvfb.sh

build=build/release
xvfb_pid=""
game_pid=""
tracer_pid=""
game_tracer=()
home=""
game_bundle=""
window=""
mark=0

build_for_walk() {
  bash tools/deps.sh
  export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/lumora-ccache}"
  if [ ! -f "$build/build.ninja" ]; then
    source tools/builds.sh
    configure_release
  fi
  cmake --build "$build" --target "$@"
}

launch_game() {
  local log=$1
  shift
  export LUMORA_HOME="$home" LUMORA_BUNDLE="${game_bundle:-$PWD/$build/bundle}"
  # The game ignores hang-ups: the walk holds it still (SIGSTOP), and when
  # the walk runs with no parent outside its process group (started from a
  # shell that has gone), the kernel hangs up such a group, stopped member
  # and all, as soon as any process of it exits (an import, a sleep).
  (
    trap '' HUP
    SDL_VIDEODRIVER=x11 LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null \
      exec "${game_tracer[@]}" "$build/project/linux/Application/lumora" --probe "$@"
  ) >"$log" 2>&1 &
  game_pid=$!
  tracer_pid=""
  mark=0
  if [ ${#game_tracer[@]} -ne 0 ]; then
    # The game is the tracer's child. A tracer told to go detaches and
    # leaves its tracee running, so the game is known, and ended, by its own
    # pid. The tracer's first child may be a short-lived one of its own (a
    # check that its syscall filter works): the game is the child running
    # the game's program.
    tracer_pid=$game_pid
    game_pid=""
    local program child
    program=$(readlink -f "$build/project/linux/Application/lumora")
    for _ in $(seq 1 600); do
      for child in $(pgrep -P "$tracer_pid" || true); do
        [ "$(readlink "/proc/$child/exe" 2>/dev/null)" = "$program" ] && game_pid=$child
      done
      [ -n "$game_pid" ] && break
      kill -0 "$tracer_pid" 2>/dev/null || break
      sleep 0.1
    done
    [ -n "$game_pid" ] || fail start "the tracer started no game"
  fi
  # A search may meet a window that goes away under it: asked again. A busy
  # machine may take long to start the game (software GL, a tracer): it is
  # waited for while it runs, up to 3 minutes.
  window=""
  local alive=1
  for _ in $(seq 1 360); do
    window=$(xdotool search --name '^Lumora$' 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    kill -0 "${game_pid:-$tracer_pid}" 2>/dev/null || { alive=0; break; }
    sleep 0.5
  done
  [ -n "$window" ] && return 0
  echo "e2e: the end of the game's output ($log):" >&2
  tail -n 20 "$log" >&2
  if [ "$alive" = 0 ]; then
    local status=0
    wait "${tracer_pid:-$game_pid}" 2>/dev/null || status=$?
    game_pid=""
    tracer_pid=""
    fail start "the game ended (exit status $status) before it showed a window"
  fi
  fail start "no game window after 3 minutes"
}

# Ends the game by its own pid and reaps what this shell started: the game,
# or its tracer, which ends once its tracee has. A game held still (SIGSTOP)
# is let go, so that it takes the end.
stop_game() {
  if [ -n "$game_pid" ]; then
    kill "$game_pid" 2>/dev/null || true
    kill -CONT "$game_pid" 2>/dev/null || true
  elif [ -n "$tracer_pid" ]; then
    kill "$tracer_pid" 2>/dev/null || true # it never started the game
  fi
  if [ -n "$tracer_pid" ]; then
    wait "$tracer_pid" 2>/dev/null || true
  elif [ -n "$game_pid" ]; then
    wait "$game_pid" 2>/dev/null || true
  fi
  game_pid=""
  tracer_pid=""
  return 0
}

end_game() {
  stop_game
  stop_local_server
  [ "${1:-}" = keep ] && return 0
  rm -rf "$home"
  home=""
}

cleanup_walk() {
  stop_game
  stop_local_server
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  [ -n "$home" ] && rm -rf "$home"
  return 0
}

# The newest probe line of a control that is still on screen (no "gone"
# line after it): "x0 y0 x1 y1 [text]". Pages share names (each has its
# "Start_Button" or "btnCancel"), so a line of a page that went is never
# taken for the page on show. NAME@ANCHOR picks, among the rows of a list
# that all have a NAME, the one in the row of ANCHOR: the NAME whose
# height spans the middle of ANCHOR's newest line (a friend's row is the
# one with a heart to send, say).
control_rect() {
  local name=$2 row=""
  if [ "${name#*@}" != "$name" ]; then
    local y0 y1
    read -r _ y0 _ y1 _ <<<"$(control_rect "$1" "${name#*@}")" || true
    [ -n "${y1:-}" ] || return 0
    row=$(((y0 + y1) / 2))
    name=${name%%@*}
  fi
  awk -v name="$name" -v row="$row" '
    $1 == "probe:" && $2 == "control" && $3 == name { rest = substr($0, length("probe: control " name " ") + 1); live[rest]++; last[++n] = rest }
    $1 == "probe:" && $2 == "gone" && $3 == "control" && $4 == name { rest = substr($0, length("probe: gone control " name " ") + 1); live[rest]-- }
    END {
      for (i = n; i >= 1; i--) {
        if (live[last[i]] <= 0) continue
        split(last[i], r, " ")
        if (row == "" || (r[2] <= row + 0 && row + 0 <= r[4])) { print last[i]; exit }
      }
    }
  ' "$1"
}

# Waits until a control is on screen (at most 60 s); fails at once when the
# game ended.
wait_control() {
  local log=$1 name=$2
  for _ in $(seq 1 600); do
    [ -n "$(control_rect "$log" "$name")" ] && return 0
    kill -0 "$game_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Waits until the log holds the line after the last click (the log's line
# count then is $mark, 0 for a game just launched): a second game says
# "screen PairlinkQuick" or "page 10" again, and the first game's lines
# must not pass for it (at most 60 s, or the seconds given); fails at once
# when the game ended.
wait_for() {
  local log=$1 line=$2 seconds=${3:-60}
  for _ in $(seq 1 "$((seconds * 10))"); do
    tail -n "+$((mark + 1))" "$log" | grep -q "^probe: $line" && return 0
    kill -0 "$game_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Whether the waiting page covers the screen with nothing to press on it, by
# the probe's newest line of it: a page that asks the server shows it over
# itself while the answer comes, and a click then reaches it, not the
# control under it.
waiting_shown() {
  awk '$0 == "probe: waiting" { w = 1 } $0 == "probe: gone waiting" { w = 0 } END { exit !w }' "$1"
}

# Waits until the waiting page has left the screen (at most 60 s); fails at
# once when the game ended.
wait_no_waiting() {
  local log=$1
  for _ in $(seq 1 600); do
    waiting_shown "$log" || return 0
    kill -0 "$game_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Clicks a control's centre once it is on screen, and checks by the probe's
# touch line that the GUI gave the touch to that control, not to one over
# it or to none. Sets mark: what is waited for next comes after the click.
click_control() {
  local step=$1 log=$2 name=$3 x0 y0 x1 y1 x y before hit=""
  # A new run draws its controls some frames after its window appears.
  wait_control "$log" "$name" || fail "$step" "no $name on screen to click"
  wait_no_waiting "$log" || fail "$step" "the waiting page never left the screen to click $name"
  read -r x0 y0 x1 y1 _ <<<"$(control_rect "$log" "$name")" || true
  [ -n "${x1:-}" ] || fail "$step" "no $name to click"
  x=$(((x0 + x1) / 2))
  y=$(((y0 + y1) / 2))
  mark=$(wc -l <"$log")
  before=$(grep -c '^probe: touch up ' "$log" || true)
  xdotool mousemove --window "$window" "$x" "$y" click 1
  for _ in $(seq 1 100); do
    hit=$(grep '^probe: touch up ' "$log" | sed -n "$((before + 1))p" || true)
    [ -n "$hit" ] && break
    sleep 0.1
  done
  [ -n "$hit" ] || fail "$step" "the click on $name at ($x,$y) never reached the game"
  grep -qE " on ([^ ]*/)?${name%%@*}( |\$)" <<<"$hit" ||
    fail "$step" "the click on $name at ($x,$y) reached another control: ${hit#probe: }"
}

# Where a control shows in a shot and what the crop holds: "CROP SHADES
# SPREAD" (its colours and the spread of its grey levels); nothing when no
# rectangle is known for it.
control_look() {
  local shot=$1 log=$2 name=$3
  local x0 y0 x1 y1
  if [ "$name" = board ]; then
    # The board fills the middle of the screen.
    x0=240; y0=120; x1=720; y1=520
  else
    # Where the control was last seen: the logo's goes soon after its shot.
    read -r x0 y0 x1 y1 _ <<<"$(control_rect "$log" "$name" || true)" || true
    [ -n "${x1:-}" ] || read -r x0 y0 x1 y1 _ <<<"$(grep "^probe: control $name " "$log" | tail -n1 | cut -d' ' -f4-)" || true
    [ -n "${x1:-}" ] || return 0
  fi
  local crop="$((x1 - x0))x$((y1 - y0))+$x0+$y0"
  # One decoding of the shot for both figures: the colours, then the spread
  # of the grey levels.
  echo "$crop $(convert "$shot" -crop "$crop" +repage -format '%k ' -write info:- \
    -colorspace gray -format '%[fx:standard_deviation]' info:-)"
}

# Drawn: a crop whose grey levels spread (SPREAD from control_look) is not
# one flat colour.
spread_drawn() {
  awk -v s="$1" 'BEGIN { exit !(s > 0.01) }'
}

# Whether every control of a step's list shows drawn in a shot (see
# check_control), quietly.
controls_drawn() {
  local shot=$1 log=$2 wanted crop shades spread
  shift 2
  for wanted in "$@"; do
    read -r crop shades spread <<<"$(control_look "$shot" "$log" "${wanted%%:*}")" || return 1
    [ -n "${spread:-}" ] && spread_drawn "$spread" || return 1
  done
}

# Drawn: the crop is not one flat colour; a caption: many shades (glyph edges).
check_control() {
  local step=$1 shot=$2 log=$3 wanted=$4
  local name=${wanted%%:*} want="" crop shades spread
  [ "$wanted" != "$name" ] && want=${wanted#*:}
  read -r crop shades spread <<<"$(control_look "$shot" "$log" "$name")" || true
  [ -n "${crop:-}" ] || fail "$step" "no rectangle for $name"
  [ -n "${spread:-}" ] || fail "$step" "$name: the shot $shot could not be read"
  echo "e2e: step $step: $name at $crop: spread $spread, $shades colours"
  spread_drawn "$spread" || fail "$step" "$name is not drawn (one flat colour)"
  if [ "$want" = text ]; then
    [ "$shades" -ge 6 ] || fail "$step" "$name shows no caption"
  fi
}
