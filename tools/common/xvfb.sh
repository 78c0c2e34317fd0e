# Sourced by what runs the game in a virtual X display (the walks through
# tools/common/e2e-window.sh, bench/game_perf.sh):
#
#   start_xvfb OUT_DIR [FIRST [SIZE]]
#                                Xvfb on the first free display from :FIRST
#                                (90 unless given) on, SIZE pixels (WxH,
#                                1280x800 unless given), its output in
#                                OUT_DIR/xvfb.log; sets xvfb_pid and
#                                exports DISPLAY once the server answers
#
# The server never resets (-noreset): an X server resets when its last
# client leaves and drops a client that connects meanwhile. A game started
# while the walk's looks come and go (xdotool, xdpyinfo, import), or right
# after SDL's own look at the display, then found no display and ran
# without a window.

start_xvfb() {
  local out=$1 first=${2:-90} size=${3:-1280x800} n
  DISPLAY=""
  for n in $(seq "$first" "$((first + 30))"); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then DISPLAY=":$n"; break; fi
  done
  [ -n "$DISPLAY" ] || { echo "no free X display from :$first on" >&2; exit 1; }
  Xvfb "$DISPLAY" -screen 0 "${size}x24" -nolisten tcp -noreset >"$out/xvfb.log" 2>&1 &
  xvfb_pid=$!
  export DISPLAY
  for _ in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done 2>/dev/null || true
}
