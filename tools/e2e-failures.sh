#!/usr/bin/env bash
# The failures a player is told about, walked by mouse in a virtual X
# display as tools/e2e.sh walks the game (the same display, probe lines and
# drawn-control checks, tools/common/e2e-window.sh):
#   no-server        the game started with nothing listening at its server:
#                    the messaging-app button brings the sign-in failure's
#                    box; its OK brings the login page's buttons back.
#   connection-lost  logged in at the local game server, which is then
#                    killed: after the heartbeat and the login tries that
#                    follow, the connection-lost box; its OK leads to the
#                    login page.
#   board-lost       the local game server killed during a board (the first
#                    login's tutorial game, a few pairs linked): at TIME UP
#                    the result's box names the score that could not be
#                    sent, and lumora.log holds it; its OK says the score is
#                    sent again and, failing, the box counts the sends; its
#                    Cancel asks to log out, whose OK leads to the login page
#                    with no sign-in failure the player never tried.
# Each box is checked by its text (the probe's "box" line) and drawn with a
# caption in build/e2e/fail-STEP.png, the login page after its OK in
# build/e2e/fail-STEP-login.png (and the reward page before the server is
# killed in fail-connection-lost-before.png; the board-lost steps in
# fail-board-lost-*.png). Exits non-zero at the first step that fails.
set -euo pipefail
# A command that stops the walk (set -e) says where, instead of a silent end.
set -E
trap '[ "$BASH_SUBSHELL" = 0 ] && echo "e2e-failures: stopped by a failed command at line $LINENO: $BASH_COMMAND" >&2' ERR
cd "$(dirname "$0")/.."
source tools/local-server.sh
source tools/common/e2e-window.sh
build_for_walk lumora lumora_local_server
out=build/e2e
mkdir -p "$out"
rm -f "$out"/fail-*

settings=""
server_dir=""
trap 'cleanup_walk; rm -rf "$settings" "$server_dir"' EXIT
log=""
fail() {
  echo "e2e-failures: step $1: $2" >&2
  if [ -n "$log" ] && [ -f "$log" ]; then tail -n 20 "$log" >&2; fi
  exit 1
}

start_xvfb "$out"

# The game in a fresh user folder against 127.0.0.1:PORT, its output in LOG.
start_game() {
  log=$2
  home=$(mktemp -d)
  launch_game "$log" --server "127.0.0.1:$1"
}

# Waits for the box of the text, shoots the window and checks the box's text
# and button drawn.
expect_box() {
  local step=$1 text=$2 seconds=$3
  wait_for "$log" "box $text\$" "$seconds" || fail "$step" "no box '$text' within $seconds s"
  sleep 1 # the box's opening settles
  local shot="$out/fail-$step.png"
  import -window "$window" "$shot"
  check_control "$step" "$shot" "$log" Content1_Label:text
  check_control "$step" "$shot" "$log" Confirm_Button
  echo "e2e-failures: step $step: the box reads '$text' ($shot)"
}

# OK on the box; then the login page's messaging-app button shows again
# (a new probe line of it after the box went).
confirm_to_login_page() {
  local step=$1 text=$2 seen back=""
  seen=$(grep -c '^probe: control MivoLogin2_Button ' "$log" || true)
  click_control "$step" "$log" Confirm_Button
  wait_for "$log" "gone box $text\$" 10 || fail "$step" "the box stayed after its OK"
  for _ in $(seq 1 300); do
    [ "$(grep -c '^probe: control MivoLogin2_Button ' "$log" || true)" -gt "$seen" ] && { back=1; break; }
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$back" ] || fail "$step" "the login page's buttons never came back after the box"
  sleep 1
  local shot="$out/fail-$step-login.png"
  import -window "$window" "$shot"
  check_control "$step" "$shot" "$log" MivoLogin2_Button:text
  echo "e2e-failures: step $step: OK led to the login page ($shot)"
}

# A text of the built bundle's language table, by key.
translation() {
  grep "^$1,0," "$build/bundle/Language/Language.csv" | cut -d, -f3
}
signin_failed=$(translation login_failed)
connection_lost=$(translation text175)
[ -n "$signin_failed" ] && [ -n "$connection_lost" ] || fail texts "the language table lacks the failure texts"

# 1. No server: a port nothing listens on (bound, then closed again).
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()')
start_game "$port" "$out/fail-no-server.log"
click_control no-server "$log" MivoLogin2_Button
expect_box no-server "$signin_failed" 30
confirm_to_login_page no-server "$signin_failed"
end_game

# 2. The local server killed after the login. Its heartbeat is the shortest
# the game allows (10 s), so that the loss is found soon.
settings=$(mktemp)
server_dir=$(mktemp -d)
python3 - "$build/bundle/Settings/local-server.json" "$settings" <<'PY'
import json, sys
with open(sys.argv[1]) as f:
    settings = json.load(f)
settings["heartBeatSeconds"] = 10
with open(sys.argv[2], "w") as f:
    json.dump(settings, f)
PY
LUMORA_HOME="$server_dir" LUMORA_BUNDLE="$PWD/$build/bundle" start_local_server \
  "$build/server/Program/lumora_local_server" --port 0 --settings "$settings" --state "$server_dir/state.db"
start_game "$LOCAL_SERVER_PORT" "$out/fail-connection-lost.log"
click_control connection-lost "$log" MivoLogin2_Button
# The first login's reward page: logged in, outside a board.
wait_for "$log" "page 24\$" || fail connection-lost "the login never reached the reward page"
sleep 1
import -window "$window" "$out/fail-connection-lost-before.png"
check_control connection-lost "$out/fail-connection-lost-before.png" "$log" Start_Button:text
kill -9 "$LOCAL_SERVER_PID"
wait "$LOCAL_SERVER_PID" 2>/dev/null || true
LOCAL_SERVER_PID=""
echo "e2e-failures: step connection-lost: the local game server killed"
expect_box connection-lost "$connection_lost" 45
confirm_to_login_page connection-lost "$connection_lost"
end_game

# 3. The local server killed during a board. Its heartbeat is 10 s again.
# Each shot is checked for its box's text and buttons.
shoot() {
  local step=$1 shot="$out/fail-board-lost-$1.png"
  shift
  sleep "${settle:-1}" # what came settles
  import -window "$window" "$shot"
  for control in "$@"; do
    check_control "board-lost-$step" "$shot" "$log" "$control"
  done
  echo "e2e-failures: step board-lost-$step: $shot"
}
# Of a box's possible buttons, the one on screen (a box takes the button
# whose caption its text names).
on_screen() {
  local name
  for name in "$@"; do
    [ -n "$(control_rect "$log" "$name")" ] && { echo "$name"; return; }
  done
  echo "$1"
}
# The newest box's text.
box_text() {
  grep '^probe: box ' "$log" | tail -n1 | cut -d' ' -f3-
}
unsent_title=$(translation result_unsent_title)
logout_text=$(translation text171)
[ -n "$unsent_title" ] && [ -n "$logout_text" ] || fail texts "the language table lacks the result's texts"
rm -rf "$server_dir"
server_dir=$(mktemp -d)
LUMORA_HOME="$server_dir" LUMORA_BUNDLE="$PWD/$build/bundle" start_local_server \
  "$build/server/Program/lumora_local_server" --port 0 --settings "$settings" --state "$server_dir/state.db"
start_game "$LOCAL_SERVER_PORT" "$out/fail-board-lost.log"
click_control board-lost "$log" MivoLogin2_Button
wait_for "$log" "page 24\$" || fail board-lost "the login never reached the reward page"
sleep 1 # the page slides in
click_control board-lost "$log" Start_Button
wait_for "$log" "screen Tutorial" || fail board-lost "no tutorial game"
sleep 1
click_control board-lost "$log" ContinueButton
wait_control "$log" Click_Button || fail board-lost "no hint of the board's start"
sleep 1
click_control board-lost "$log" Click_Button
wait_for "$log" "control Start_PictureText" || fail board-lost "the board never started"
# A few pairs the board could link (the probe's pair line), each clicked as
# a player does, so that there is a score to lose.
for _ in 1 2 3; do
  line=""
  for _ in $(seq 1 100); do
    line=$(grep -E '^probe: (gone )?pair ' "$log" | tail -n1 | grep '^probe: pair ' || true)
    [ -n "$line" ] && break
    sleep 0.1
  done
  [ -n "$line" ] || fail board-lost "no pair to link on the board"
  read -r _ _ ax ay bx by <<<"$line"
  xdotool mousemove --window "$window" "$ax" "$ay" click 1 sleep 0.2 mousemove --window "$window" "$bx" "$by" click 1
  sleep 1
done
score=$(grep '^probe: score ' "$log" | tail -n1 | cut -d' ' -f3)
[ "${score:-0}" -gt 0 ] || fail board-lost "the pairs scored nothing"
shoot board Pause_Button
kill -9 "$LOCAL_SERVER_PID"
wait "$LOCAL_SERVER_PID" 2>/dev/null || true
LOCAL_SERVER_PID=""
echo "e2e-failures: step board-lost: the local game server killed during the board, score $score"
# TIME UP, then the result's box (the game's clock is 60 s).
wait_for "$log" "box .*could not be sent" 120 || fail board-lost "no box of the unsent score after TIME UP"
grouped=$(python3 -c 'import sys; print(f"{int(sys.argv[1]):,}")' "$score")
text=$(box_text)
case $text in *"$grouped"*) ;; *) fail board-lost "the box names no score $grouped: $text" ;; esac
shoot box Content1_Label:text Title1_Label:text Confirm21_Button:text Cancel21_Button:text
grep -qF "$unsent_title" "$home/lumora.log" || fail board-lost "lumora.log does not hold the box"
echo "e2e-failures: step board-lost: lumora.log: $(grep -F "$unsent_title" "$home/lumora.log" | tail -n1)"
# OK: the score is sent again, and the waiting page says so; the send fails
# (no server), and the box comes back counting the sends.
click_control board-lost-again "$log" Confirm21_Button
wait_for "$log" "text Message_LabelLabel .*$grouped " 10 || fail board-lost-again "nothing says the score is sent again"
settle=0.3 shoot sending Message_LabelLabel:text
wait_for "$log" "box .*[Ss]ent 2 times" 30 || fail board-lost-again "the box did not come back counting the sends"
shoot again Content1_Label:text Confirm21_Button:text Cancel21_Button:text
# Cancel asks to log out; its OK leads to the login page.
click_control board-lost-logout "$log" Cancel21_Button
wait_for "$log" "box $logout_text\$" 10 || fail board-lost-logout "Cancel did not ask to log out"
logout_ok=$(on_screen Confirm21_Button Confirm2_Button)
shoot logout Content1_Label:text "$logout_ok:text" Cancel_Button:text
click_control board-lost-login "$log" "$logout_ok"
wait_for "$log" "screen Login" 30 || fail board-lost-login "the log-out led to no login page"
wait_control "$log" MivoLogin2_Button || fail board-lost-login "the login page's buttons never came"
# The login page stays free of a sign-in failure nobody tried, past the
# next heartbeats.
sleep 25
if tail -n "+$((mark + 1))" "$log" | grep -q "^probe: box $signin_failed\$"; then
  fail board-lost-login "the login page tells of a sign-in the player never tried"
fi
shoot login MivoLogin2_Button:text Testgame_Button:text
end_game
echo "e2e-failures: every step passed; pictures in $out/fail-*.png"
