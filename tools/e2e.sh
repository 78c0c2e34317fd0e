#!/usr/bin/env bash
# A walk through the game by mouse, as a player makes it: the local game
# server, then the Release game in a virtual X display (Xvfb, a real SDL X11
# window on Mesa's software GL), clicked with real mouse events (xdotool).
# Each step of the table below waits for the screen or page the game says it
# entered (its --probe lines), writes a PNG of the window to build/e2e/ and
# checks that the step's key controls are drawn: not one flat colour, and
# with glyphs (many shades) where a caption belongs. A click is checked by
# the probe's touch line: the GUI gave it to the control aimed at. Later
# page work adds its steps to tools/e2e-steps/. Exits non-zero at the first step
# that fails.
#
#   tools/e2e.sh [--no-traffic]
#
# --no-traffic: the same walk inside a network namespace that reaches only
# itself, with every connect and send of the game recorded (strace); the
# run fails when the game aimed at any address but 127.0.0.1 or ::1 (local
# sockets and netlink are fine). The bundle must say "reports": {"send": 0}.
set -euo pipefail
# A command that stops the walk (set -e) says where, instead of a silent end.
set -E
trap '[ "$BASH_SUBSHELL" = 0 ] && echo "e2e: stopped by a failed command at line $LINENO: $BASH_COMMAND" >&2' ERR
cd "$(dirname "$0")/.."
no_traffic=0
for arg in "$@"; do
  case $arg in
    --no-traffic) no_traffic=1 ;;
    *) echo "usage: tools/e2e.sh [--no-traffic]" >&2; exit 2 ;;
  esac
done
source tools/local-server.sh
source tools/common/e2e-window.sh
source tools/common/e2e-composed.sh
build_for_walk lumora lumora_local_server loginrecord lumora_update_server
if [ "$no_traffic" = 1 ] && [ -z "${LUMORA_E2E_NETNS:-}" ]; then
  python3 - "$build/bundle/Settings/deploy.json" <<'PY' || exit 1
import json, sys
send = json.load(open(sys.argv[1])).get("reports", {}).get("send")
if send != 0:
    sys.exit("e2e: the bundle's reports.send is %r, not 0" % (send,))
PY
  # A user namespace (root in it, so this works for a normal user too) with
  # a network namespace of its own: loopback, brought up here, and a veth
  # pair whose two ends both stay inside, so that it reaches nothing. The
  # pair's address (a documentation range, no route beyond it) is there
  # because the game, like a phone, counts itself offline while no
  # interface but loopback has an IPv4 address.
  exec unshare -rn env LUMORA_E2E_NETNS=1 bash -c 'ip link set lo up &&
    ip link add lan0 type veth peer name lan1 && ip addr add 192.0.2.1/24 dev lan0 &&
    ip link set lan0 up && ip link set lan1 up && exec bash tools/e2e.sh --no-traffic'
fi
out=build/e2e
rm -rf "$out"
mkdir -p "$out"

# Steps, one a line in the files under tools/e2e-steps/, run in the order
# of the files' names, each file going on from where the one before left
# the game: name | action | probe line to wait for (LINE && LINE: each of
# them) | key controls (name, or
# name:text for a control that must show a caption) | run (a new number
# starts the game again, with a user folder of its own; a new number
# written N:keep starts it again with the user folder, and so the saved
# login and the local server's state, the run before left; N:tester, or
# N:keep:tester, starts it over a tester's bundle, the Release bundle
# whose deployment settings allow the GM console, see make_tester_bundle;
# N:nolocation, or N:keep:nolocation, starts it with no location fix to
# give, as a phone whose location service finds none).
# Actions: none, now (nothing done, and the picture taken as soon as the
# line comes, with the game held still, without waiting for animations to
# settle: for what shows for a moment only, as the logo or "GO!", see
# picture_moment; now+ACTION: ACTION, then such a picture), click:CONTROL
# (the control's centre, from the probe;
# CONTROL@ANCHOR: the one in the list row of ANCHOR, see control_rect),
# pairs:N (N pairs clicked as the game's hint shows them, see click_tiles),
# pair-scores (one pair clicked as the hint shows it, a pair on its own,
# and the game's score rises by it, see click_scoring_pair), pace:SECONDS
# (a pair the board could link clicked every SECONDS until the game's end
# picture comes; the game must have run a minute of its clock or more,
# see click_pace),
# combo:N (N pairs the board could link, clicked one after another, see
# click_tiles), score (the game's score, its head-up and result pages
# and the local server's record agree, see check_score; a medal page
# before the result page is pictured and left, see pass_medal), heart-sent (the local
# server recorded a heart given, see check_heart_sent), leave:CONTROL
# (the result page's CONTROL clicked, then the rank change and level-up
# pages that come, each pictured and left, see leave_post_game;
# leave:CONTROL:PAGE... also fails unless each PAGE came), pay:CONTROL
# (CONTROL clicked, the coins drawn drop by the cost the page reads, see
# pay_coins), chain:N (N pairs linked fast, a few per look, see
# click_chain; chain:bomb, as many as a bomb needs; chain:achieve, on until
# the game's score reaches the first level of the score achievement of the
# walk's local server), bomb (the bomb tile the board shows clicked, see
# click_bomb), gift:CONTROL (a friend's heart put in the player's box at
# the local server, then CONTROL clicked, see give_heart), credited:CONTROL
# (CONTROL clicked, then the hearts of the box credited at the server,
# see check_hearts_credited), wait:SECONDS (the step's line waited for
# that long, as a game runs out), restart (the game ended and started
# again in the same user folder, after the resource update was checked
# on disk, see restart_updated), type:CONTROL:TEXT (CONTROL clicked, then
# TEXT typed on the keyboard), feedback:TEXT (the feedback endpoint
# received TEXT, see check_feedback), saved-login (this run never showed
# the login page, see check_saved_login) or records (the main menu's
# ranking shows the player's score the server stores, from a game of the
# first run, see check_records) or other:OPEN_ID (a second player of the
# same local server logs in once, then the walk's game starts again and its
# ranking lists him, see add_other_player), own-picture (the player's own
# picture drawn under his open id and served from then on, see
# serve_own_picture) or own-picture-shown (the main menu's row of the
# player shows that picture, see wait_own_picture and check_own_picture),
# clear:CONTROL (the text box CONTROL, which has the keyboard, emptied by
# the backspace key, see clear_box), paper-sent:TEXT (the local server
# keeps a paper of exactly TEXT from the player to the second player, see
# check_paper_sent) or week-score:MODE:SCORE (the player's score of this
# week in the local server's MODE, 0 quick or 1 endless, becomes SCORE, as
# a better game of the week leaves it, see set_week_score) or wheel:X,Y:N
# (the mouse wheel turned N notches over the window point X,Y, up for N
# above 0, down below, see turn_wheel).
# A key control may be alternatives, A,B: the first of them on screen.
steps=()
for file in tools/e2e-steps/*.txt; do
  while IFS= read -r entry; do
    case $entry in ''|'#'*) continue ;; esac
    steps+=("$entry")
  done <"$file"
done
[ ${#steps[@]} -gt 0 ] || { echo "e2e: no steps under tools/e2e-steps/" >&2; exit 2; }

game_trace=""
catcher_pid=""
trap 'stop_walk_update_server; cleanup_walk; stop_http_catcher' EXIT

start_xvfb "$out"

# The screen's truth, checked over every step: every Nth frame the game
# also draws the frame whole off the window and compares it with what the
# window shows, read back from the X server; a difference writes both
# pictures and the rectangles shown into $out/screen-check and ends the
# game with exit code 3 (LUMORA_SCREEN_CHECK, every 10th frame unless the
# caller says otherwise; 0 turns it off).
export LUMORA_SCREEN_CHECK="${LUMORA_SCREEN_CHECK:-10}"
export LUMORA_SCREEN_CHECK_DIR="$PWD/$out/screen-check"

# A difference the game found says more than the step that met the game's end.
fail() {
  echo "e2e: step $1: $2" >&2
  grep -h "^lumora: screen check: frame" "$out"/*.log >&2 2>/dev/null || true
  exit 1
}

# The frames each run of the game compared, added up; the walk fails when
# the check was on and compared none (a check that saw nothing).
check_screen_truth() {
  [ "$LUMORA_SCREEN_CHECK" = 0 ] && return 0
  local compared
  ! grep -h "^lumora: screen check: frame" "$out"/*.log >&2 2>/dev/null ||
    fail screen-check "the window showed what a whole redraw would not (see $LUMORA_SCREEN_CHECK_DIR)"
  compared=$(grep -h "^lumora: screen check: [0-9]* frames compared" "$out"/*.log 2>/dev/null |
    awk '{ n += $4 } END { print n + 0 }')
  [ "$compared" -gt 0 ] || fail screen-check "no frame was compared with the frame drawn whole"
  echo "e2e: screen check: $compared frames compared with the frame drawn whole (every ${LUMORA_SCREEN_CHECK}th), none differed"
}

# The bundle names no feedback service (its feedback page says so); the
# tester's bundle names this one, which the HTTP catcher below answers.
walk_feedback_url="http://feedback.walk.invalid/lumora/feedback"

# A tester's bundle, in the walk's folder: the Release bundle mirrored by
# symbolic links, but for its deployment settings, a copy that differs only
# in debug.gmConsole, 1, and platform.feedbackUrl, the walk's feedback
# service (so its reports.send stays the bundle's). Prints the folder.
make_tester_bundle() {
  local from="$PWD/$build/bundle" dir="$PWD/$out/tester-bundle" entry
  rm -rf "$dir"
  mkdir -p "$dir/Settings"
  for entry in "$from"/* "$from"/.[!.]*; do
    [ -e "$entry" ] && [ "${entry##*/}" != Settings ] && ln -s "$entry" "$dir/"
  done
  for entry in "$from/Settings"/* "$from/Settings"/.[!.]*; do
    [ -e "$entry" ] && [ "${entry##*/}" != deploy.json ] && ln -s "$entry" "$dir/Settings/"
  done
  python3 - "$from/Settings/deploy.json" "$dir/Settings/deploy.json" "$walk_feedback_url" <<'PY' || fail tester "cannot write the tester's deployment settings"
import json, sys
settings = json.load(open(sys.argv[1]))
settings.setdefault("debug", {})["gmConsole"] = 1
settings.setdefault("platform", {})["feedbackUrl"] = sys.argv[3]
json.dump(settings, open(sys.argv[2], "w"), indent=2)
PY
  echo "$dir"
}

run_game() {
  local run=$1 keep=${2:-} tester=${3:-} located=${4:-located}
  [ "$keep" = keep ] && [ -n "$home" ] || home=$(mktemp -d)
  game_bundle=""
  if [ "$tester" = tester ]; then
    game_bundle=$(make_tester_bundle)
    echo "e2e: run $run over a tester's bundle: $game_bundle"
  fi
  export LUMORA_HOME="$home" LUMORA_BUNDLE="${game_bundle:-$PWD/$build/bundle}"
  # The platform layer's locating takes its fix (longitude,latitude) from
  # here, as a phone's location service would give one: the nearby players
  # page then lists the local server's players instead of the failure box,
  # which a run without the fix walks.
  export LUMORA_LOCATION="13.40,52.52"
  [ "$located" = located ] || unset LUMORA_LOCATION
  start_local_server "$build/server/Program/lumora_local_server" --port 0 --settings "$walk_server_settings"
  game_trace=""
  game_tracer=()
  if [ "$no_traffic" = 1 ]; then
    game_trace="$out/run$run.connects"
    game_tracer=(strace -f --seccomp-bpf -e trace=connect,sendto,sendmsg -e signal=none -o "$game_trace")
  fi
  launch_game "$out/run$run.log" --server "127.0.0.1:$LOCAL_SERVER_PORT" $(walk_update_args "$run")
}

# The resource update of the first start: the tests' update server, on
# loopback beside the local game server, offers a package of ours, the
# language table with the messaging-app button's caption changed, sent
# slowly enough that the login page's progress shows. Only the first run is
# pointed at it; later runs ask the deployment settings' update server,
# where nothing listens.
walk_update_caption="Mivo v2"
walk_update_pid=""
walk_update_port=""
walk_update_dir=""
# The same server also serves the players' pictures (make_walk_avatars);
# the local game server names them under walk_avatar_base.
walk_avatar_base=""
walk_server_settings=""

# Pictures of the local server's characters, drawn here: a head and
# shoulders on a coloured disc, one colour each, 64 x 64 RGBA.
make_walk_avatars() {
  local dir=$1 id colours
  mkdir -p "$dir"
  for id in NPC001:'#2f80ed #f2c94c' NPC002:'#27ae60 #ffffff'; do
    colours=${id#*:}
    convert -size 64x64 xc:none -fill "${colours% *}" -draw 'circle 32,32 32,1' \
      -fill "${colours#* }" -draw 'circle 32,25 32,13' -draw 'ellipse 32,60 20,18 180,360' \
      "PNG32:$dir/${id%%:*}.png" || fail avatars "cannot draw the picture of ${id%%:*}"
  done
}

# The player's own picture: a different size and colour from the
# characters' ones, so that the probe's line and the screenshot tell it
# apart. Drawn once the local server knows his open id, which the game
# makes at its first login; the update server reads its folder again on
# SIGHUP.
own_picture_size=48x48
own_picture_colour='#d35400'
serve_own_picture() {
  local step=$1 id before
  id=$(server_sql "SELECT open_id FROM players WHERE $(walker_only);")
  [[ "$id" =~ ^[0-9A-Za-z]+$ ]] || fail "$step" "no single open id of the player at the local server: '$id'"
  convert -size "$own_picture_size" xc:none -fill "$own_picture_colour" -draw 'circle 24,24 24,1' \
    -fill '#ffffff' -draw 'circle 24,19 24,10' -draw 'ellipse 24,45 15,13 180,360' \
    "PNG32:$walk_update_dir/avatars/$id.png" || fail "$step" "cannot draw the player's own picture"
  before=$(grep -c '^pictures served: ' "$walk_update_dir/out" || true)
  kill -HUP "$walk_update_pid" || fail "$step" "the update server is gone"
  for _ in $(seq 1 100); do
    [ "$(grep -c '^pictures served: ' "$walk_update_dir/out" || true)" -gt "$before" ] && break
    sleep 0.1
  done
  [ "$(grep -c '^pictures served: ' "$walk_update_dir/out" || true)" -gt "$before" ] ||
    fail "$step" "the update server never read its pictures again: $(tail -n 3 "$walk_update_dir/out")"
  echo "e2e: step $step: the player's own picture served as $walk_avatar_base/$id"
}

# The main menu's row of the player shows his own picture: the probe tells
# it loaded at its size (in this run, at any time: a row drawn again takes
# it from the avatar manager at once and says nothing new)...
wait_own_picture() {
  local step=$1 log=$2
  for _ in $(seq 1 300); do
    grep -q "^probe: picture Icon_Self_RemotePicture loaded $own_picture_size\$" "$log" &&
      [ -n "$(control_rect "$log" Icon_Self_RemotePicture)" ] && return 0
    sleep 0.1
  done
  fail "$step" "the player's row never showed a picture of $own_picture_size"
}

# ... and the screenshot shows it there: a good part of the picture's
# pixels are its colour.
check_own_picture() {
  local step=$1 shot=$2 log=$3 x0 y0 x1 y1 share
  read -r x0 y0 x1 y1 _ <<<"$(control_rect "$log" Icon_Self_RemotePicture)" || true
  [ -n "${x1:-}" ] || fail "$step" "no picture in the player's own row"
  share=$(convert "$shot" -crop "$((x1 - x0))x$((y1 - y0))+$x0+$y0" +repage -fuzz 12% \
    -fill black +opaque "$own_picture_colour" -fill white -opaque "$own_picture_colour" -colorspace gray \
    -format '%[fx:mean]' info:)
  echo "e2e: step $step: the player's own picture at ${x0},${y0}: $share of it in its colour"
  awk -v s="$share" 'BEGIN { exit !(s > 0.2) }' || fail "$step" "the player's row does not show his own picture"
}

# The bundle's local server settings with the pictures' base of the walk's
# update server, the characters' endless scores and the score achievement's
# levels set (see below), and a pop-up notice of ours besides the bundle's
# rolling one: the notice board shows it over the first main menu of each
# start (tools/e2e-steps/*.txt wait for it and close it).
walk_notice_title="Welcome, players"
walk_notice_text="Thank you for playing Lumora. Link the pairs and have fun!"
write_walk_server_settings() {
  walk_server_settings="$walk_update_dir/local-server.json"
  python3 - "$build/bundle/Settings/local-server.json" "$walk_avatar_base" "$walk_server_settings" \
    "$walk_notice_title" "$walk_notice_text" <<'PY' || fail avatars "cannot write the local server's settings"
import json, sys
settings = json.load(open(sys.argv[1]))
settings["avatarBaseUrl"] = sys.argv[2]
# The characters' endless scores above any game's: a game stops at the
# score cap, and the paced endless game scores what the machine's pace
# allows (its combos, its waves). The steps of
# tools/e2e-steps/40-friend-card.txt and 97-crown-share.txt follow the
# player placing third in that mode.
cap = settings["scoreCap"]
for npc in settings.get("npcs", []):
    npc["endless"] = cap + npc["endless"]
# The endless game links pairs until its score reaches the first level of
# the score achievement (chain:achieve), whose banner the result page then
# shows (tools/e2e-steps/30-endless.txt); the levels above it lie past the
# score cap, so that no pace of the machine reaches a second one (the game
# names each level in units of 10,000).
settings["achieveThresholds"] = [10000] + [(cap // 10000 + n) * 10000 for n in (1, 2, 3)]
# No guest game from the next start on: a login page after the first login
# of a user folder offers no guest button (check_joins).
settings["customerMode"] = 0
notices = settings.setdefault("notices", [])
notices.append({"id": max([n["id"] for n in notices] + [0]) + 1, "type": 1, "priority": 5,
                "title": sys.argv[4], "content": sys.argv[5]})
json.dump(settings, open(sys.argv[3], "w"))
PY
}

start_walk_update_server() {
  walk_update_dir=$(mktemp -d)
  mkdir -p "$walk_update_dir/files/Language"
  sed "s/^login_button_mivo,0,Mivo,Mivo\$/login_button_mivo,0,$walk_update_caption,$walk_update_caption/" \
    "$build/bundle/Language/Language.csv" >"$walk_update_dir/files/Language/Language.csv"
  grep -q "^login_button_mivo,0,$walk_update_caption," "$walk_update_dir/files/Language/Language.csv" ||
    fail update "the bundle's language table has no caption login_button_mivo to change"
  make_walk_avatars "$walk_update_dir/avatars"
  "$build/tests/support/update/lumora_update_server" --files "$walk_update_dir/files" --pace 10 \
    --avatars "$walk_update_dir/avatars" >"$walk_update_dir/out" 2>&1 &
  walk_update_pid=$!
  local line=""
  for _ in $(seq 1 100); do
    line=$(grep -m1 '^update server listening on 127\.0\.0\.1:' "$walk_update_dir/out" || true)
    grep -q '^packages on http://127\.0\.0\.1:' "$walk_update_dir/out" && [ -n "$line" ] && break
    kill -0 "$walk_update_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$line" ] || fail update "the update server did not start listening: $(cat "$walk_update_dir/out")"
  walk_update_port=${line##*:}
  walk_avatar_base=$(grep -m1 '^packages on http://127\.0\.0\.1:' "$walk_update_dir/out")
  walk_avatar_base="${walk_avatar_base#packages on }avatars"
  write_walk_server_settings
  echo "e2e: update server: pid $walk_update_pid, 127.0.0.1:$walk_update_port, pictures at $walk_avatar_base"
}

stop_walk_update_server() {
  if [ -n "$walk_update_pid" ]; then
    kill "$walk_update_pid" 2>/dev/null || true
    wait "$walk_update_pid" 2>/dev/null || true
    walk_update_pid=""
  fi
  [ -n "$walk_update_dir" ] && rm -rf "$walk_update_dir"
  walk_update_dir=""
}

walk_update_args() {
  [ "$1" = 1 ] && [ -n "$walk_update_port" ] && echo --update-server "127.0.0.1:$walk_update_port"
  return 0
}

# After the login page said the update is done: the package's file is in
# the update folder and listed there, the resource version is the
# package's; then the game is ended by its pid and started again in the
# same user folder against the same servers (its earlier output kept as
# run<N>-before-restart.log), as a player starts it again.
restart_updated() {
  local step=$1 log=$2 run=$3 folder="$home/Library/Caches/Upgrade"
  grep -qx 'Language/Language.csv' "$folder/Upgrade.list" 2>/dev/null ||
    fail "$step" "the update folder's list does not name Language/Language.csv"
  grep -q "^login_button_mivo,0,$walk_update_caption," "$folder/Language/Language.csv" ||
    fail "$step" "the update folder holds no language table of ours"
  [ "$(head -n1 "$home/Library/resourceVersion")" = 1.0.0.2 ] ||
    fail "$step" "the resource version is not the package's 1.0.0.2"
  echo "e2e: step $step: Language/Language.csv installed in the update folder, resource version 1.0.0.2"
  relaunch_game restart "$log" "$run"
}

# The game ended by its pid and started again in the same user folder
# against the same servers, as a player starts it again: its earlier
# output kept as run<N>-before-STEP.log (and under --no-traffic, its record
# of connects checked, a new one begun).
relaunch_game() {
  local step=$1 log=$2 run=$3
  stop_game
  if [ -n "$game_trace" ]; then
    check_traffic "$game_trace"
    game_trace="$out/run$run-$step.connects"
    game_tracer=(strace -f --seccomp-bpf -e trace=connect,sendto,sendmsg -e signal=none -o "$game_trace")
  fi
  mv "$log" "${log%.log}-before-$step.log"
  launch_game "$log" --server "127.0.0.1:$LOCAL_SERVER_PORT" $(walk_update_args "$run")
}

# A second player of the walking player's local server: a user folder of
# his own with a recorded messaging-app login (tools/loginrecord), and the
# game started there headless against the same server until the server
# holds him (its login 120 registers him; the server counts every player
# among the others' friends), then ended by its pid. The walking player's
# game is then started again (its saved login), and its main menu asks the
# server for the ranking that now lists him. other_player keeps his id.
other_player=""
add_other_player() {
  local step=$1 log=$2 run=$3 open_id=$4 folder pid game logins="" tracer=()
  folder=$(mktemp -d)
  printf 'e2e-token-%s-%s\n' "$open_id" "$$" |
    LUMORA_HOME="$folder" "$build/tools/loginrecord/loginrecord" "$open_id" ||
    fail "$step" "no login record for $open_id"
  if [ -n "$game_trace" ]; then
    tracer=(strace -f --seccomp-bpf -e trace=connect,sendto,sendmsg -e signal=none -o "$out/$step-other.connects")
  fi
  LUMORA_HOME="$folder" SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null \
    "${tracer[@]}" "$build/project/linux/Application/lumora" --headless \
    --server "127.0.0.1:$LOCAL_SERVER_PORT" >"$out/$step-other.log" 2>&1 &
  pid=$!
  for _ in $(seq 1 600); do
    logins=$(server_sql "SELECT count(*) FROM players WHERE open_id = '$open_id' AND last_login_day >= 0;")
    [ "$logins" = 1 ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  # Under a tracer the game is its child, ended by its own pid (a tracer
  # told to go would leave it running); the tracer then ends by itself.
  game=$pid
  if [ ${#tracer[@]} -ne 0 ]; then
    game=$(pgrep -P "$pid" | head -n1 || true)
  fi
  kill "${game:-$pid}" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -rf "$folder"
  [ "$logins" = 1 ] || fail "$step" "the second player $open_id never logged in at the local server (see $out/$step-other.log)"
  if [ ${#tracer[@]} -ne 0 ]; then
    check_traffic "$out/$step-other.connects"
  fi
  other_player=$open_id
  # He stands some 330 m north of the walk's player (LUMORA_LOCATION is
  # longitude,latitude), so that the nearby page lists him: his game would
  # report that as its nearby page opens, which a headless game never
  # shows, so his record at the server is given it (millionths of degrees).
  local placed
  placed=$(server_sql "UPDATE social SET located = 1,
      latitude = CAST(round((${LUMORA_LOCATION#*,} + 0.003) * 1000000) AS INTEGER),
      longitude = CAST(round(${LUMORA_LOCATION%,*} * 1000000) AS INTEGER)
    WHERE open_id = '$open_id'; SELECT changes();")
  [ "$placed" = 1 ] || fail "$step" "no location given to $open_id at the local server"
  echo "e2e: step $step: $open_id logged in at the local server: $(server_sql "SELECT count(*) FROM players;") players"
  relaunch_game "$step" "$log" "$run"
}

# The game and the local server ended (with keep: its user folder left for
# the next run); under --no-traffic, the run's record
# of the game's connects and sends checked.
end_run() {
  end_game "${1:-}"
  if [ -n "$game_trace" ]; then
    check_traffic "$game_trace"
    game_trace=""
  fi
}

# Every connect, sendto and sendmsg the game made that names an address:
# only loopback or a local kind of socket (unix, netlink, unspecified).
check_traffic() {
  local trace=$1 calls away
  calls=$(grep -cE '(connect|sendto|sendmsg)\(' "$trace" || true)
  away=$(grep -E '(connect|sendto|sendmsg)\(' "$trace" | grep -oE 'sa_family=AF_[A-Z0-9]+[^}]*' |
    grep -vE '^sa_family=AF_(UNIX|NETLINK|UNSPEC)\b' |
    grep -vE '^sa_family=AF_INET, sin_port=htons\([0-9]+\), sin_addr=inet_addr\("127\.0\.0\.1"\)' |
    grep -vE '^sa_family=AF_INET6, .*inet_pton\(AF_INET6, "(::1|::ffff:127\.0\.0\.1)"' || true)
  if [ -n "$away" ]; then
    echo "$away" | sort | uniq -c >&2
    fail traffic "the game aimed beyond this machine's loopback (see $trace)"
  fi
  echo "e2e: traffic: $calls connects and sends, all to loopback or local sockets ($trace)"
}

# Prints the newest probe line of a kind ("hint", "pair", "bomb") once the
# probe saw one come and not go (at most SECONDS); nothing when none came.
wait_shown() {
  local log=$1 kind=$2 seconds=$3 line=""
  for _ in $(seq 1 "$((seconds * 10))"); do
    line=$(grep -E "^probe: (gone )?$kind " "$log" | tail -n1 | grep "^probe: $kind " || true)
    [ -n "$line" ] && break
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "$line"
}

# Clicks n pairs of tiles, each pair from the newest probe line of a kind
# the probe saw come and not go (the two tiles' centres):
#   hint  the pair the game's hint shows a player who waits (after 5 s);
#   pair  a pair the board could link now, clicked as soon as the last one
#         went, well within the combo time, as a quick player links a chain.
# After both clicks the line must go: the pair removed.
click_tiles() {
  local step=$1 log=$2 kind=$3 n=$4 wait=$5 line ax ay bx by seen gone try
  for i in $(seq 1 "$n"); do
    # A pair that stays is tried again from the newest line, as a player
    # taps again: on a busy machine a tap can come while the board moves
    # (the endless board's waves), and the line told before it is stale.
    gone=""
    for try in 1 2 3; do
      line=$(wait_shown "$log" "$kind" "$wait")
      [ -n "$line" ] || fail "$step" "no $kind for pair $i within $wait s"
      read -r _ _ ax ay bx by <<<"$line"
      seen=$(grep -c "^probe: gone $kind $ax $ay $bx $by\$" "$log" || true)
      xdotool mousemove --window "$window" "$ax" "$ay" click 1
      sleep 0.2
      xdotool mousemove --window "$window" "$bx" "$by" click 1
      for _ in $(seq 1 100); do
        [ "$(grep -c "^probe: gone $kind $ax $ay $bx $by\$" "$log" || true)" -gt "$seen" ] && { gone=1; break; }
        sleep 0.1
      done
      [ -n "$gone" ] && break
      echo "e2e: step $step: pair $i ($ax,$ay)-($bx,$by) stayed after try $try"
    done
    [ -n "$gone" ] || fail "$step" "pair $i ($ax,$ay)-($bx,$by) stayed after both were clicked, three tries"
    echo "e2e: step $step: pair $i removed ($ax,$ay)-($bx,$by), score $(grep '^probe: score ' "$log" | tail -n1 | cut -d' ' -f3)"
  done
}

# One pair clicked as the game's hint shows it (the hint comes after the
# player waited, so the pair is linked on its own, outside any chain): the
# game's score must rise, with no chain running: no combo line since the
# click reads above 0 (the chain of the pair alone reads 0, and -1 once its
# time ran out, which a busy machine may reach before the score is read).
click_scoring_pair() {
  local step=$1 log=$2 before after="" combo start
  before=$(probe_value "$log" score)
  [ -n "$before" ] || fail "$step" "the game tells no score: no board"
  start=$(wc -l <"$log")
  click_tiles "$step" "$log" hint 1 30
  for _ in $(seq 1 100); do
    after=$(probe_value "$log" score)
    [ "${after:-0}" -gt "$before" ] && break
    sleep 0.1
  done
  combo=$(awk -v s="$start" -v now="$(probe_value "$log" combo)" \
    'NR > s && $1 == "probe:" && $2 == "combo" { if (!seen || $3 + 0 > best) best = $3 + 0; seen = 1 }
     END { print seen ? best : now }' "$log")
  [ "${after:-0}" -gt "$before" ] || fail "$step" "the pair scored nothing: score $before, then '$after'"
  [ "${combo:-1}" -le 0 ] || fail "$step" "the pair was not linked on its own (combo $combo)"
  echo "e2e: step $step: a pair on its own scored $((after - before)) ($before -> $after)"
}

# A hand that links a pair every SECONDS, as long as the game runs: each
# beat, the newest pair the board could link (the probe's pair line, while
# shown) is clicked, its two tiles 0.1 s apart; a beat without one is
# skipped. Ends when the game's end picture comes (or fails after ten
# minutes). The game must have run 60 s of its own clock or more, told by
# its countdown (whole seconds, rounded up): a game whose time ran out
# (TIME UP, the countdown's last reading before it 1 or 0) ran all of its
# highest reading; a game whose board filled up ran its highest reading
# less its last. However many pairs a busy machine lets the hand link, the
# clock's run is the game's.
click_pace() {
  local step=$1 log=$2 pace=$3 start line ax ay bx by pairs=0 beats=0 first last lasted end
  start=$(grep -n '^probe: screen PairlinkEndLess$\|^probe: screen PairlinkQuick$' "$log" | tail -n1 | cut -d: -f1)
  [ -n "$start" ] || fail "$step" "no game on screen to play"
  mark=$(wc -l <"$log")
  local next
  next=$(date +%s.%N)
  # Each reading of the log is one awk over the file: a reader that stops
  # at its first match would end a pipe's writer by SIGPIPE, which
  # pipefail counts as a failure.
  while ! awk -v m="$mark" 'NR > m && /^probe: control [A-Za-z]*Over_PictureText / { found = 1; exit } END { exit !found }' "$log"; do
    kill -0 "$game_pid" 2>/dev/null || fail "$step" "the game is gone"
    [ "$beats" -lt "$(awk -v p="$pace" 'BEGIN { print int(600 / p) }')" ] || fail "$step" "no end within ten minutes"
    line=$(grep -E '^probe: (gone )?pair ' "$log" | tail -n1 | grep '^probe: pair ' || true)
    if [ -n "$line" ]; then
      read -r _ _ ax ay bx by <<<"$line"
      xdotool mousemove --window "$window" "$ax" "$ay" click 1 sleep 0.1 mousemove --window "$window" "$bx" "$by" click 1
      pairs=$((pairs + 1))
    fi
    beats=$((beats + 1))
    next=$(awk -v n="$next" -v p="$pace" 'BEGIN { printf "%.3f", n + p }')
    sleep "$(awk -v n="$next" -v now="$(date +%s.%N)" 'BEGIN { d = n - now; printf "%.3f", (d > 0 ? d : 0) }')"
  done
  first=$(awk -v s="$start" 'NR < s { next } /^probe: control [A-Za-z]*Over_PictureText / { exit }
    /^probe: text CountPB_Label [0-9]+$/ && $4 + 0 > v + 0 { v = $4 } END { print v }' "$log")
  last=$(awk -v s="$start" 'NR < s { next } /^probe: control [A-Za-z]*Over_PictureText / { exit }
    /^probe: text CountPB_Label [0-9]+$/ { v = $4 } END { print v }' "$log")
  end=$(awk -v m="$mark" 'NR > m && /^probe: control [A-Za-z]*Over_PictureText / { print $3; exit }' "$log")
  [ -n "$first" ] && [ -n "$last" ] || fail "$step" "the game told no countdown"
  if [ "$end" = TimeOver_PictureText ]; then
    [ "$last" -le 1 ] || fail "$step" "TIME UP came with $last s on the clock"
    lasted=$first
  else
    lasted=$((first - last))
  fi
  echo "e2e: step $step: $pairs pairs clicked in $beats beats of $pace s; the game ran $lasted s of its clock ($first -> $last, then $end)"
  [ "$lasted" -ge 60 ] || fail "$step" "the game ended after $lasted s of its clock ($end), a pair every $pace s"
}

# What a control's newest text line reads (the line of a page gone stays
# the newest until another page's control of that name reads something).
control_text() {
  { grep "^probe: text $2 " "$1" || true; } | tail -n1 | cut -d' ' -f4-
}

# The cost a page reads (CostN_Label, the coins of the items picked) and the
# coins its player panel draws (PInfoCoinNum_Label), then CONTROL clicked:
# the coins drawn drop by that cost as the spend goes to the server.
pay_coins() {
  local step=$1 log=$2 control=$3 before cost now=""
  before=$(control_text "$log" PInfoCoinNum_Label | digits)
  cost=$(control_text "$log" CostN_Label | digits)
  [ -n "$before" ] || fail "$step" "no coin count drawn before $control"
  [ "${cost:-0}" -gt 0 ] || fail "$step" "nothing to pay: the cost reads '$cost'"
  click_control "$step" "$log" "$control"
  for _ in $(seq 1 300); do
    now=$(tail -n "+$((mark + 1))" "$log" | { grep '^probe: text PInfoCoinNum_Label ' || true; } | tail -n1 | cut -d' ' -f4- | digits)
    [ "$now" = "$((before - cost))" ] && break
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ "$now" = "$((before - cost))" ] || fail "$step" "coins drawn $before, cost $cost, then '$now'"
  echo "e2e: step $step: $cost coins paid, $before -> $now drawn"
}

# The newest value of a probe line of the game as a whole ("kills", "combo").
probe_value() {
  grep "^probe: $2 " "$1" | tail -n1 | cut -d' ' -f3
}

# Links n pairs in a chain, as a player who links fast: the pairs of the
# probe's pairs line (disjoint, so each stays linkable whatever the others
# do) clicked in one run of xdotool, 0.1 s between the tiles of a pair and
# 0.2 s between pairs, well inside the combo time however slow the shell
# runs; once the game counted them (its kills line), the next list. The
# game's kills must reach n more, and its combo line must show a chain of
# at least three links. N "bomb": at least the kills a quick game's bomb
# needs, as the local server's settings give them to the game, and on
# until a bomb tile shows (a tap the game takes as a miss costs the bomb's
# count one kill), at most ten more. N "achieve": every pair of each list,
# until the game's score reaches the first level of the score achievement
# the walk's local server gives (its settings' achieveThresholds): what the
# game scores a pair depends on the chain it lengthens, and so on the
# machine's pace, but not whether the score gets there.
click_chain() {
  local step=$1 log=$2 n=$3 start kills before line at kat best stalls=0 k i until_bomb=0 most lim goal=0
  local -a coords args
  if [ "$n" = bomb ]; then
    n=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["bombKillCount"])' \
      "$build/bundle/Settings/local-server.json") || fail "$step" "no bombKillCount in the local server's settings"
    until_bomb=1
  elif [ "$n" = achieve ]; then
    goal=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["achieveThresholds"][0])' \
      "$walk_server_settings") || fail "$step" "no achieveThresholds in the walk's local server settings"
    n=0
  fi
  most=$((n + 10 * until_bomb))
  start=$(probe_value "$log" kills)
  [ -n "$start" ] || fail "$step" "the game tells no kills: no board"
  kills=$start
  while [ "$((kills - start))" -lt "$n" ] || [ "$(probe_value "$log" score || echo 0)" -lt "$goal" ] ||
    { [ "$until_bomb" = 1 ] && [ -z "$(wait_shown "$log" bomb 1)" ] && [ "$((kills - start))" -lt "$most" ]; }; do
    line=""
    for t in $(seq 1 100); do
      # The newest pairs line still shown, printed with the newest kills
      # or after it (or, after a second, whichever is shown).
      read -r at line <<<"$(grep -nE '^probe: (gone )?pairs ' "$log" | tail -n1 | sed 's/:/ /')" || true
      kat=$(grep -n '^probe: kills ' "$log" | tail -n1 | cut -d: -f1)
      if [ -n "$line" ] && [ "${line#probe: gone}" = "$line" ] && { [ "${at:-0}" -ge "${kat:-0}" ] || [ "$t" -gt 10 ]; }; then
        break
      fi
      line=""
      kill -0 "$game_pid" 2>/dev/null || break
      sleep 0.1
    done
    [ -n "$line" ] || fail "$step" "no linkable pairs listed after $((kills - start)) of $n (score $(probe_value "$log" score) of $goal)"
    read -r -a coords <<<"${line#probe: pairs }"
    args=()
    k=0
    # Past n, waiting for a bomb: a pair a look; towards a score, the list.
    lim=$((kills - start < n ? n : kills - start + 1))
    [ "$goal" -gt 0 ] && lim=$((kills - start + ${#coords[@]} / 4))
    for ((i = 0; i + 3 < ${#coords[@]} && kills - start + k < lim; i += 4)); do
      args+=(mousemove --window "$window" "${coords[i]}" "${coords[i + 1]}" click 1 sleep 0.1
        mousemove --window "$window" "${coords[i + 2]}" "${coords[i + 3]}" click 1 sleep 0.2)
      k=$((k + 1))
    done
    before=$kills
    xdotool "${args[@]}"
    # Until every pair counted, or the count stood still for a while (a
    # pair the game did not take): the chain must go on at once.
    local last=-1 still=0
    for _ in $(seq 1 50); do
      kills=$(probe_value "$log" kills)
      [ "$kills" -ge "$((before + k))" ] && break
      if [ "$kills" = "$last" ]; then still=$((still + 1)); else still=0; last=$kills; fi
      [ "$still" -ge 8 ] && break
      sleep 0.1
    done
    # A board just dealt takes no clicks until its tiles have appeared.
    if [ "$kills" -gt "$before" ]; then stalls=0; else stalls=$((stalls + 1)); fi
    [ "$stalls" -lt 3 ] || fail "$step" "three lists clicked in vain after $((kills - start)) of $n pairs (score $(probe_value "$log" score) of $goal)"
  done
  best=$(awk -v from="$(grep -n "^probe: kills $start\$" "$log" | tail -n1 | cut -d: -f1)" \
    'NR >= from && $1 == "probe:" && $2 == "combo" && $3 + 0 > best + 0 { best = $3 } END { print best + 0 }' "$log")
  [ "$best" -ge 2 ] || fail "$step" "$n pairs linked, but never three in a chain (combo $best)"
  echo "e2e: step $step: $((kills - start)) pairs linked, combo up to $best, score $(probe_value "$log" score)"
}

# A bomb tile the board shows (the probe's bomb line) tapped: it must go.
# A bomb still dropping in takes no tap, so a player taps again: up to
# five taps, two seconds apart.
click_bomb() {
  local step=$1 log=$2 line x y seen gone="" tap
  line=$(wait_shown "$log" bomb 30)
  [ -n "$line" ] || fail "$step" "no bomb on the board within 30 s"
  read -r _ _ x y <<<"$line"
  seen=$(grep -c "^probe: gone bomb $x $y\$" "$log" || true)
  mark=$(wc -l <"$log")
  for tap in 1 2 3 4 5; do
    xdotool mousemove --window "$window" "$x" "$y" click 1
    for _ in $(seq 1 20); do
      [ "$(grep -c "^probe: gone bomb $x $y\$" "$log" || true)" -gt "$seen" ] && { gone=1; break; }
      sleep 0.1
    done
    [ -n "$gone" ] && break
  done
  [ -n "$gone" ] || fail "$step" "the bomb at ($x,$y) stayed after $tap taps"
  echo "e2e: step $step: bomb at ($x,$y) set off at tap $tap, score $(grep '^probe: score ' "$log" | tail -n1 | cut -d' ' -f3)"
}

# Whether a page is open now: its newest page line is not a "gone" one.
page_open() {
  [ "$(grep -E "^probe: (gone )?page $2\$" "$1" | tail -n1)" = "probe: page $2" ]
}

# After a result page: the rank change (12) and level-up (11) pages, as
# they come, each pictured and left by its button, until the main menu.
leave_post_game() {
  local step=$1 log=$2 n=0 page target
  left_pages=""
  for _ in 1 2 3 4; do
    page=""
    for _ in $(seq 1 600); do
      tail -n "+$((mark + 1))" "$log" | grep -q '^probe: screen Splash$' && return 0
      if page_open "$log" 12 && [ -n "$(control_rect "$log" btnCancel)" ]; then page=12; target=btnCancel; break; fi
      if page_open "$log" 12 && [ -n "$(control_rect "$log" Cancel2_Button)" ]; then page=12; target=Cancel2_Button; break; fi
      if page_open "$log" 11 && [ -n "$(control_rect "$log" Close_Button)" ]; then page=11; target=Close_Button; break; fi
      kill -0 "$game_pid" 2>/dev/null || break
      sleep 0.1
    done
    [ -n "$page" ] || fail "$step" "neither the main menu nor a rank change or level-up page came"
    n=$((n + 1))
    sleep 1 # the page's animations settle
    import -window "$window" "$out/$step-$n.png"
    check_control "$step" "$out/$step-$n.png" "$log" "$target"
    echo "e2e: step $step: page $page ($out/$step-$n.png), left by $target"
    left_pages="$left_pages page $page"
    click_control "$step" "$log" "$target"
    for _ in $(seq 1 300); do
      page_open "$log" "$page" || break
      sleep 0.1
    done
    page_open "$log" "$page" && fail "$step" "page $page stayed after its $target was clicked"
  done
  fail "$step" "more post-game pages than a game brings"
}

# The number a label reads, digits only (the pages group thousands).
digits() { tr -cd '0-9'; }

# A game that lifts the player past someone of his ranking's top three
# shows the medal page (25) first, and its OK then leads to the result
# page: pictured ($step-medal.png), its caption checked and left by OK.
# Nothing is done when the result page comes straight away.
pass_medal() {
  local step=$1 log=$2 page=""
  for _ in $(seq 1 600); do
    if page_open "$log" 10; then return 0; fi
    if page_open "$log" 25 && [ -n "$(control_rect "$log" OK4_Button)" ]; then page=25; break; fi
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$page" ] || return 0 # the step's wait for the result page tells
  sleep 1 # the page's animations settle
  import -window "$window" "$out/$step-medal.png"
  check_control "$step" "$out/$step-medal.png" "$log" Congra_Label:text
  echo "e2e: step $step: the medal page came first ($out/$step-medal.png), left by OK4_Button"
  click_control "$step" "$log" OK4_Button
}

# The game's final score (its last probe line) is the one its head-up page
# read before the result page came, the one the result page counts up to,
# and the one the local game server stored as the player's last score of
# the mode.
check_score() {
  local step=$1 log=$2 final hud result="" at
  final=$(grep '^probe: score ' "$log" | tail -n1 | cut -d' ' -f3)
  [ -n "$final" ] || fail "$step" "the game never told its score"
  # Every walked game earns points: a score of 0 would agree everywhere
  # without showing that a link's points reach the pages and the server.
  [ "$final" -gt 0 ] || fail "$step" "the game scored nothing: no points to check"
  at=$(grep -n '^probe: page 10$' "$log" | tail -n1 | cut -d: -f1)
  # The head-up page's last count can come in the frame the result page
  # opens, after its page line: the head-up's texts end where the result
  # page's own score label (elsewhere on the screen) is first listed.
  local hud_rect page_at=$at
  hud_rect=$(head -n "$at" "$log" | { grep -E '^probe: (gone )?control Score_Label ' || true; } | tail -n1 |
    sed -E 's/.*Score_Label ([0-9-]+ [0-9-]+ [0-9-]+ [0-9-]+).*/\1/')
  at=""
  for _ in $(seq 1 600); do
    at=$(awk -v from="$page_at" -v hud="$hud_rect" 'NR > from && /^probe: control Score_Label / {
        rect = $4 " " $5 " " $6 " " $7; if (rect != hud) { print NR; exit } }' "$log")
    [ -n "$at" ] && break
    sleep 0.1
  done
  [ -n "$at" ] || fail "$step" "the result page never listed its score"
  hud=$(head -n "$at" "$log" | { grep '^probe: text Score_Label ' || true; } | tail -n1 | cut -d' ' -f4- | digits)
  [ "$hud" = "$final" ] || fail "$step" "the head-up page read '$hud', the game's score is $final"
  # Counted frame by frame: slow on a loaded machine's software renderer.
  for _ in $(seq 1 600); do
    result=$(tail -n "+$at" "$log" | { grep '^probe: text Score_Label ' || true; } | tail -n1 | cut -d' ' -f4- | digits)
    [ "$result" = "$final" ] && break
    sleep 0.1
  done
  [ "$result" = "$final" ] || fail "$step" "the result page counted to '$result', the game's score is $final"
  local stored
  stored=$(sqlite3 -readonly "$home/LocalServer/state.db" "SELECT group_concat(mode || ':' || last_score || ':' || plays, ' ') FROM records WHERE plays > 0;")
  echo "e2e: step $step: score $final on the head-up and result pages; the server's records (mode:last:plays): $stored"
  grep -qE "(^| )[0-9]+:$final:" <<<"$stored" || fail "$step" "the local game server stored no game of score $final"
}

# A heart sent from the main menu's ranking: the local game server keeps,
# per giver and receiver, when the last heart went (its cool-down); the
# walk's player has given one to a friend of the server's (with a second
# player on the server, to him).
check_heart_sent() {
  local step=$1 gifts
  gifts=$(server_sql "SELECT group_concat(giver || '>' || receiver, ' ') FROM gifts;")
  echo "e2e: step $step: the server's hearts given (giver>receiver): $gifts"
  [ -n "$gifts" ] || fail "$step" "the local game server recorded no heart given"
  if [ -n "$other_player" ]; then
    grep -qE "(^| )[^ >]+>$other_player( |\$)" <<<"$gifts" || fail "$step" "no heart given to $other_player"
  fi
}

# The players' rows of the local game server but the second player's.
walker_only() {
  echo "open_id <> '$other_player'"
}

# The local game server's state, asked with a wait for its own writes.
server_sql() {
  sqlite3 -cmd '.timeout 5000' "$home/LocalServer/state.db" "$1"
}

# A heart from the local server's first character (NPC001, every player's
# friend) put in the player's box, as a friend gives one; the mailbox asks
# the server for its hearts as it opens. The walk's player is the server's
# only one but the second player (other_player). hearts_before keeps the
# player's hearts for check_hearts_credited.
give_heart() {
  local step=$1 players
  players=$(server_sql "SELECT count(*) FROM players WHERE $(walker_only);")
  [ "$players" = 1 ] || fail "$step" "the local server holds $players players, not the walk's one"
  hearts_before=$(server_sql "SELECT hearts FROM players WHERE $(walker_only);")
  server_sql "INSERT INTO hearts(owner, sender, time) SELECT open_id, 'NPC001', strftime('%s', 'now') FROM players WHERE $(walker_only);"
  echo "e2e: step $step: a heart from NPC001 in the player's box at the server (hearts $hearts_before)"
}

# After the box's accept: the server holds no heart for the player any
# more, and the player has more hearts than before (the box's and any the
# clock gave back since).
check_hearts_credited() {
  local step=$1 left hearts
  for _ in $(seq 1 100); do
    left=$(server_sql "SELECT count(*) FROM hearts WHERE owner <> '$other_player';")
    hearts=$(server_sql "SELECT hearts FROM players WHERE $(walker_only);")
    [ "$left" = 0 ] && [ "$hearts" -gt "$hearts_before" ] && break
    sleep 0.1
  done
  [ "$left" = 0 ] || fail "$step" "the server still holds $left hearts in the player's box"
  [ "$hearts" -gt "$hearts_before" ] || fail "$step" "the player's hearts stayed at $hearts_before"
  echo "e2e: step $step: the box's hearts credited at the server: $hearts_before -> $hearts"
}

# Of key controls given as alternatives (A,B: a game that may end either
# way), the first one on screen; a single one as it is.
shown_of() {
  local log=$1 wanted=$2 one
  case $wanted in *,*) ;; *) echo "$wanted"; return ;; esac
  for one in ${wanted//,/ }; do
    if [ -n "$(control_rect "$log" "${one%%:*}")" ]; then echo "$one"; return; fi
  done
  echo "${wanted%%,*}"
}

# The feedback a tester sends goes to the walk's feedback endpoint, a host
# beyond this machine. The game's HTTP (curl honours http_proxy) is pointed
# at a catcher on loopback that answers that endpoint alone and records
# every request it gets; check_catcher fails the walk on any other, so no
# HTTP request of the game hides behind it.
start_http_catcher() {
  local url=$walk_feedback_url port=""
  catcher_log="$out/http-catcher.log"
  : >"$catcher_log"
  python3 - "$url" "$catcher_log" "$out/http-catcher.port" <<'PY' &
import http.server, sys, urllib.parse
url, log, port_file = sys.argv[1:4]

class Catcher(http.server.BaseHTTPRequestHandler):
    def record(self, line):
        with open(log, "a") as f:
            f.write(line + "\n")

    def answer(self, code):
        self.send_response(code)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", 0))).decode("utf-8", "replace")
        if self.path != url:
            self.record("other POST " + self.path)
            return self.answer(502)
        question = urllib.parse.parse_qs(body).get("question", [""])[0]
        self.record("feedback " + question.replace("\n", " "))
        self.answer(200)

    def other(self):
        self.record("other " + self.command + " " + self.path)
        self.answer(502)

    do_GET = do_PUT = do_HEAD = do_CONNECT = other

    def log_message(self, *args):
        pass

server = http.server.HTTPServer(("127.0.0.1", 0), Catcher)
with open(port_file, "w") as f:
    f.write(str(server.server_port))
server.serve_forever()
PY
  catcher_pid=$!
  for _ in $(seq 1 50); do
    port=$(cat "$out/http-catcher.port" 2>/dev/null || true)
    [ -n "$port" ] && break
    sleep 0.1
  done
  [ -n "$port" ] || fail catcher "the HTTP catcher never started"
  export http_proxy="http://127.0.0.1:$port" no_proxy="127.0.0.1,localhost,::1"
}

stop_http_catcher() {
  if [ -n "$catcher_pid" ]; then
    kill "$catcher_pid" 2>/dev/null || true
    wait "$catcher_pid" 2>/dev/null || true
  fi
  catcher_pid=""
  return 0
}

# The game's joins over every run of the walk: each event made was heard by
# a receiver, and each row of the event tables was made, but for those
# tools/event-ledger.allowed gives a reason (see tools/event-ledger.py); the
# score label pulsed in both modes' games and a full combo burst on the
# board; the login page followed the server's customer mode: a fresh user
# folder's page (run 1) offered the guest game, the page after a logout in
# the folder of a login (run 2, the walk's server sending mode 0) did not.
check_joins() {
  python3 tools/event-ledger.py "$out"/run*.log ||
    fail events "an event the game made went unanswered, or one a receiver awaits was never made"
  local mode
  for mode in PairlinkQuick PairlinkEndLess; do
    awk -v m="$mode" '/^probe: screen / { s = $3 } /^probe: pulse Score_Label$/ && s == m { n++ }
      END { exit !n }' "$out"/run*.log || fail joins "the score label never pulsed in a game of $mode"
  done
  grep -qx 'probe: bursts' "$out"/run*.log || fail joins "a full combo never burst on the board"
  # grep reads the files itself: a pipe from cat would fail (pipefail)
  # when grep -q stops at its first line.
  grep -q '^probe: control Testgame_Button ' "$out"/run1*.log || fail joins "the first login page offered no guest game"
  ! grep -q '^probe: control Testgame_Button ' "$out"/run2*.log ||
    fail joins "the login page after the logout offered the guest game the server switched off"
  echo "e2e: joins: the score pulsed in both modes, a full combo burst, the guest button followed the server"
}

# Every HTTP request the catcher got was a feedback post.
check_catcher() {
  local other
  other=$(grep -v '^feedback ' "$catcher_log" || true)
  [ -z "$other" ] || fail catcher "the game asked HTTP beyond this machine: $other"
}

# The feedback endpoint received the typed text, after the game's version
# in brackets.
check_feedback() {
  local step=$1 text=$2 got=""
  for _ in $(seq 1 100); do
    got=$(grep -F "feedback (" "$catcher_log" | grep -F ") $text" | tail -n1 || true)
    [ -n "$got" ] && break
    sleep 0.1
  done
  [ -n "$got" ] || fail "$step" "no feedback '$text' reached the endpoint (see $catcher_log)"
  echo "e2e: step $step: the endpoint received: ${got#feedback }"
}

# A text box that has the keyboard (the page gave it the focus, the caret
# after its text) emptied as a player does: the backspace key pressed once
# for each byte the box reads and twice more (extra presses at an empty box
# do nothing). The box is not clicked first: a click would put the caret
# where it lands. Then the box reads nothing.
clear_box() {
  local step=$1 log=$2 box=$3 text presses rect=""
  wait_control "$log" "$box" || fail "$step" "no $box on screen to clear"
  text=$(control_text "$log" "$box")
  presses=$(LC_ALL=C; echo $((${#text} + 2)))
  # shellcheck disable=SC2046 # one BackSpace word a press
  xdotool key --delay 40 $(printf 'BackSpace %.0s' $(seq 1 "$presses"))
  echo "e2e: step $step: $presses backspaces at $box, which read '$text'"
  # The box's probe line ends in " text" while it reads anything.
  for _ in $(seq 1 100); do
    rect=$(control_rect "$log" "$box")
    [ -n "$rect" ] && [ "${rect% text}" = "$rect" ] && return 0
    sleep 0.1
  done
  fail "$step" "$box still reads '$(control_text "$log" "$box")' after $presses backspaces"
}

# The mouse wheel turned over a window point (X,Y): the pointer moved there,
# then button 4 (up, away from the player) or 5 (down) clicked once a
# notch. Sets mark: the step then waits for the line the turn brings.
turn_wheel() {
  local point=$1 notches=$2 button=4
  mark=$(wc -l <"$log")
  [ "$notches" -lt 0 ] && button=5
  xdotool mousemove --window "$window" "${point%,*}" "${point#*,}"
  xdotool click --repeat "${notches#-}" --delay 80 "$button"
}

# The paper the player wrote on the nearby card reached the local game
# server: the newest paper it keeps from the player to the second player
# (mail type 3) holds exactly the typed text.
check_paper_sent() {
  local step=$1 text=$2 got="" papers
  [ -n "$other_player" ] || fail "$step" "no second player to have written to"
  for _ in $(seq 1 100); do
    got=$(server_sql "SELECT content FROM mails WHERE type = 3 AND owner = '$other_player'
      AND sender_id IN (SELECT open_id FROM players WHERE $(walker_only)) ORDER BY id DESC LIMIT 1;")
    [ "$got" = "$text" ] && break
    sleep 0.1
  done
  papers=$(server_sql "SELECT count(*) FROM mails WHERE type = 3 AND owner = '$other_player';")
  [ "$got" = "$text" ] || fail "$step" "the server's newest paper to $other_player reads '$got', not '$text'"
  echo "e2e: step $step: the server keeps the paper to $other_player: '$got' ($papers papers to him)"
}

# A start with the saved login: the login page's buttons never drew.
check_saved_login() {
  local step=$1 log=$2
  grep -qE '^probe: control (MivoLogin2_Button|Testgame_Button) ' "$log" &&
    fail "$step" "the login page came, though the run before logged in"
  echo "e2e: step $step: no login page, straight to the main menu"
}

# The main menu's ranking shows the player's own score: the one the local
# server keeps for the week, and a game's final score of the first run
# (the score told when its result page came, in any of its starts).
check_records() {
  local step=$1 log=$2 shown="" weekly finals
  for _ in $(seq 1 300); do
    if [ -n "$(control_rect "$log" Score_Self_Label)" ]; then
      shown=$(grep '^probe: text Score_Self_Label ' "$log" | tail -n1 | cut -d' ' -f4- | digits)
      [ -n "$shown" ] && break
    fi
    sleep 0.1
  done
  [ -n "$shown" ] || fail "$step" "the ranking shows no score of the player"
  weekly=$(server_sql "SELECT group_concat(mode || ':' || score, ' ') FROM weekly;")
  finals=$(cat "$out"/run1*.log | awk '/^probe: score /{ score = $3 } /^probe: page 10$/{ print score }' | sort -u | paste -sd' ')
  echo "e2e: step $step: the ranking shows $shown; the server's week (mode:score): $weekly; first run's games: $finals"
  grep -qE "(^| )[0-9]+:$shown( |\$)" <<<"$weekly" || fail "$step" "the server holds no week's score $shown"
  grep -qE "(^| )$shown( |\$)" <<<"$finals" || fail "$step" "no game of the first run ended with $shown"
}

# The player's score of this week in one of the local server's modes (0
# quick, 1 endless) raised to SCORE, as a better game of the week leaves
# it: his row of the week in that mode must be there already (a game of
# an earlier run), and the next login's top ten places him by it.
set_week_score() {
  local step=$1 mode=${2%%:*} score=${2#*:} rows
  [[ "$mode" =~ ^[01]$ && "$score" =~ ^[0-9]+$ ]] || fail "$step" "week-score wants MODE:SCORE, MODE 0 or 1: '$2'"
  rows=$(server_sql "UPDATE weekly SET score = $score WHERE mode = $mode AND $(walker_only) AND score < $score;
    SELECT changes();")
  [ "$rows" = 1 ] || fail "$step" "the local server holds no single lower week's score of the player in mode $mode (rows changed: '$rows')"
  echo "e2e: step $step: the player's week's score in mode $mode is now $score"
}

# The game held still: its process stopped (SIGSTOP, under a tracer too),
# so that the window keeps the frame it showed last, until release_game.
# Waits until the process is stopped (at most a second).
hold_game() {
  kill -STOP "$game_pid" 2>/dev/null || return 1
  for _ in $(seq 1 100); do
    case $(awk '{ print $3 }' "/proc/$game_pid/stat" 2>/dev/null) in T | t) return 0 ;; esac
    sleep 0.01
  done
  return 1
}

release_game() {
  kill -CONT "$game_pid" 2>/dev/null || true
}

# Whether each probe line of a step (LINE, or LINE && LINE ...: each of
# them) came after the last click (WHETHER came), or holds (WHETHER holds,
# see line_holds).
step_lines() {
  local rest=$1 whether=$2 log=$3 one
  while [ -n "$rest" ]; do
    one=${rest%% && *}
    if [ "$one" = "$rest" ]; then rest=""; else rest=${rest#* && }; fi
    case $whether in
      came) tail -n "+$((mark + 1))" "$log" | grep -q "^probe: $one" || return 1 ;;
      holds) line_holds "$log" "$one" || return 1 ;;
    esac
  done
}

# Whether the probe's newest line on the subject of a step's line (its
# first two words: "text CountPB_Label", "control Start_PictureText") is
# that line, not one of its going or another reading.
line_holds() {
  local log=$1 line=$2 kind name newest
  read -r kind name _ <<<"$line"
  name=${name%\$}
  newest=$(grep "^probe: \(gone \)\?$kind $name\( \|\$\)" "$log" | tail -n1 || true)
  [ -n "$newest" ] && [ "${newest#probe: gone }" = "$newest" ] && grep -q "^probe: $line" <<<"$newest"
}

# A moment's picture (the now steps): what shows for a moment only (the
# logo fading in and out, "GO!", the clock's last seconds, a banner that
# slides away) is pictured with the game held still, the moment the step's
# line comes, and only while the probe still tells that line (it looks
# every few frames): the picture is of one frame that shows what the step
# says, however slowly the machine runs the walk. A picture whose key
# controls are not all drawn yet (a first, faint frame of a fade) is taken
# again a tenth of a second later, for at most 3 s.
picture_moment() {
  local step=$1 log=$2 line=$3 shot=$4 wanted=() control
  for control in $5; do wanted+=("$(shown_of "$log" "$control")"); done
  for _ in $(seq 1 30); do
    hold_game || fail "$step" "the game could not be held still for its picture"
    if ! step_lines "$line" holds "$log"; then
      release_game
      fail "$step" "'$line' had gone when the game was held still: the moment passed unpictured"
    fi
    import -window "$window" "$shot"
    # The shot's rectangles are those the log held while the game was still:
    # what the step checks later (its score, its server) lets the moment
    # move on, as a banner slides away.
    shot_log="$out/.$step-held.log"
    cp "$log" "$shot_log"
    release_game
    controls_drawn "$shot" "$shot_log" "${wanted[@]}" && return 0
    sleep 0.1
  done
}

# The first login of a new day opens the login reward page (24) before
# anything else, for every player: a walk that crosses midnight meets it
# where a later login expected the top ten or the main menu. A step not
# waiting for that page itself takes it as a player does, once: the page
# pictured, then its Start_Button; then the step's line is waited for as
# usual (mark kept, so that a line already come still counts).
wait_step() {
  local step=$1 log=$2 line=$3 seconds=$4 taken=0 kept shot
  for _ in $(seq 1 "$((seconds * 10))"); do
    step_lines "$line" came "$log" && return 0
    kill -0 "$game_pid" 2>/dev/null || return 1
    if [ "$taken" = 0 ] && [ "${line%\$}" != "page 24" ] &&
      tail -n "+$((mark + 1))" "$log" | grep -qx 'probe: page 24' && page_open "$log" 24 &&
      [ -n "$(control_rect "$log" Start_Button)" ]; then
      taken=1
      sleep 1 # the page's animations settle
      shot="$out/$step-login-reward.png"
      import -window "$window" "$shot"
      check_control "$step" "$shot" "$log" Start_Button
      echo "e2e: step $step: a new day's login reward page came first ($shot), left by Start_Button"
      kept=$mark
      click_control "$step" "$log" Start_Button
      mark=$kept
    fi
    sleep 0.1
  done
  return 1
}

start_http_catcher

start_walk_update_server
current=0
for entry in "${steps[@]}"; do
  IFS='|' read -r name action line controls run <<<"$entry"
  # now, or now+ACTION: the step's picture is a moment's (picture_moment).
  moment=""
  case $action in
    now) moment=1 action=none ;;
    now+*) moment=1 action=${action#now+} ;;
  esac
  keep=""
  tester=""
  located=located
  IFS=: read -r run run_options <<<"$run"
  for option in ${run_options//:/ }; do
    case $option in
      keep) keep=keep ;;
      tester) tester=tester ;;
      nolocation) located=unlocated ;;
      *) fail "$name" "unknown run option '$option'" ;;
    esac
  done
  if [ "$run" != "$current" ]; then
    [ "$current" != 0 ] && end_run "$keep"
    run_game "$run" "$keep" "$tester" "$located"
    current=$run
  fi
  log="$out/run$run.log"
  if [ "$action" = restart ]; then
    restart_updated "$name" "$log" "$run"
  fi
  if [ "${action%%:*}" = gift ]; then
    give_heart "$name"
  fi
  if [ "${action%%:*}" = other ]; then
    add_other_player "$name" "$log" "$run" "${action#other:}"
  fi
  if [ "$action" = own-picture ]; then
    serve_own_picture "$name"
  fi
  if [ "${action%%:*}" = week-score ]; then
    set_week_score "$name" "${action#week-score:}"
  fi
  case ${action%%:*} in click | gift | credited) click_control "$name" "$log" "${action#*:}" ;; esac
  if [ "${action%%:*}" = type ]; then
    typed=${action#type:}
    click_control "$name" "$log" "${typed%%:*}"
    sleep 0.5 # the box takes the keyboard
    xdotool type --delay 60 "${typed#*:}"
  fi
  if [ "${action%%:*}" = clear ]; then
    clear_box "$name" "$log" "${action#clear:}"
  fi
  if [ "${action%%:*}" = wheel ]; then
    IFS=: read -r _ point notches <<<"$action"
    turn_wheel "$point" "$notches"
  fi
  if [ "${action%%:*}" = credited ]; then
    check_hearts_credited "$name"
  fi
  if [ "${action%%:*}" = leave ]; then
    IFS=: read -r _ target wanted_pages <<<"$action"
    click_control "$name" "$log" "$target"
  fi
  if [ "${action%%:*}" = pay ]; then
    pay_coins "$name" "$log" "${action#pay:}"
  fi
  if [ "${action%%:*}" = chain ]; then
    click_chain "$name" "$log" "${action#chain:}"
  fi
  if [ "$action" = bomb ]; then
    click_bomb "$name" "$log"
  fi
  if [ "${action%%:*}" = pairs ]; then
    click_tiles "$name" "$log" hint "${action#pairs:}" 30
  fi
  if [ "$action" = pair-scores ]; then
    click_scoring_pair "$name" "$log"
  fi
  if [ "${action%%:*}" = pace ]; then
    click_pace "$name" "$log" "${action#pace:}"
  fi
  if [ "${action%%:*}" = combo ]; then
    click_tiles "$name" "$log" pair "${action#combo:}" 10
  fi
  if [ "${action%%:*}" = leave ]; then
    leave_post_game "$name" "$log"
    for page in $(tr ':' ' ' <<<"${wanted_pages:-}"); do
      grep -q " page $page " <<<" $left_pages " || fail "$name" "page $page never came after the result (came: ${left_pages:-none})"
    done
  fi
  # wait:SECONDS waits that long (not the usual 60 s) for the step's line:
  # a game left to run to its end.
  if [ "$action" = score ]; then
    pass_medal "$name" "$log"
  fi
  seconds=60
  if [ "${action%%:*}" = wait ]; then
    seconds=${action#wait:}
  fi
  wait_step "$name" "$log" "$line" "$seconds" || { tail -n 20 "$log" >&2; fail "$name" "the game never said '$line'"; }
  shot="$out/$name.png"
  shot_log=""
  [ -n "$moment" ] && picture_moment "$name" "$log" "$line" "$shot" "$controls"
  if [ "$action" = score ]; then
    check_score "$name" "$log"
  fi
  if [ "$action" = heart-sent ]; then
    check_heart_sent "$name"
  fi
  if [ "${action%%:*}" = feedback ]; then
    check_feedback "$name" "${action#feedback:}"
  fi
  if [ "${action%%:*}" = paper-sent ]; then
    check_paper_sent "$name" "${action#paper-sent:}"
  fi
  if [ "$action" = saved-login ]; then
    check_saved_login "$name" "$log"
  fi
  if [ "$action" = records ]; then
    check_records "$name" "$log"
  fi
  if [ "$action" = own-picture-shown ]; then
    wait_own_picture "$name" "$log"
  fi
  # The step's animations settle: a page slides or fades in over six frames
  # (0.2 s); the longer loops (twinkling stars) never settle.
  if [ -z "$moment" ]; then
    sleep 0.6
    # A page that asks the server as it opens shows the waiting page over
    # itself: the picture is of the page once the answer came.
    if waiting_shown "$log"; then
      wait_no_waiting "$log" || fail "$name" "the waiting page never left the screen"
      sleep 0.6
    fi
    import -window "$window" "$shot"
  fi
  for wanted in $controls; do check_control "$name" "$shot" "${shot_log:-$log}" "$(shown_of "$log" "$wanted")"; done
  # Every page and box of the picture as composed (tools/common/e2e-composed.sh).
  check_composed "$name" "$log"
  if [ "$action" = own-picture-shown ]; then
    check_own_picture "$name" "$shot" "$log"
  fi
  echo "e2e: step $name passed ($shot)"
done
end_run
check_catcher
check_screen_truth
check_joins

# The local game server's rolling notice reached the main menu's scrolling
# line in the first run (its pop-up notice, mails, hearts and rankings are
# checked by their own steps).
social_log="$out/run1.log"
rolling=$(python3 -c 'import json, sys
print(next(n["content"] for n in json.load(open(sys.argv[1]))["notices"] if n.get("type", 0) == 0))' \
  "$walk_server_settings") || fail social "no rolling notice in the local server's settings"
grep -qxF "probe: text toptips_Label $rolling" "$social_log" ||
  fail social "the local server's rolling notice '$rolling' never showed on the main menu"
echo "e2e: social data: the rolling notice '$rolling' shown on the main menu"
echo "e2e: every step passed; pictures in $out"
