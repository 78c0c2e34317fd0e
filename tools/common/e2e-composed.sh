# Sourced by tools/e2e.sh, after tools/common/e2e-window.sh: the check of
# the screen as composed. The game's probe tells, with every look, the
# faults of every page and box it shows, one over another ("probe: composed
# RULE PATH: WHAT", and "probe: gone composed ..." once mended; the rules
# are NPGUIComposedCheck's: no control outside its box, no caption cut by a
# box over it unless that box dims the page, a box over a dimmed page holds
# its buttons).
#
#   check_composed STEP LOG   after a step's picture: the faults standing
#                             when it was taken that still stand at the
#                             probe's next look fail the step, each named

# The composed faults standing in the log's first LINES lines (all without).
composed_standing() {
  local log=$1 lines=${2:-}
  { if [ -n "$lines" ]; then head -n "$lines" "$log"; else cat "$log"; fi; } |
    awk 'index($0, "probe: composed ") == 1 { s[substr($0, 17)] = 1 }
         index($0, "probe: gone composed ") == 1 { delete s[substr($0, 22)] }
         END { for (k in s) print k }' | sort
}

check_composed() {
  local step=$1 log=$2 at standing counts
  at=$(wc -l <"$log")
  standing=$(composed_standing "$log" "$at")
  [ -z "$standing" ] && return 0
  # A fault caught in a page's last frames of sliding in is gone at the
  # next look: the probe tells a frame count after the look of that frame.
  counts=$(grep -c '^probe: frames ' "$log" || true)
  for _ in $(seq 1 100); do
    [ "$(grep -c '^probe: frames ' "$log" || true)" -gt "$counts" ] && break
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
  done
  standing=$(comm -12 <(echo "$standing") <(composed_standing "$log"))
  [ -z "$standing" ] && return 0
  echo "$standing" | sed 's/^/e2e: composed: /' >&2
  fail "$step" "the screen as composed breaks its rules: $(echo "$standing" | head -n1)"
}
