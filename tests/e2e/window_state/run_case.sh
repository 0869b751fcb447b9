#!/usr/bin/env bash
# Window-state end-to-end cases: run_case.sh PROBE FIXTURE_DIR CASE
# Each case starts the real shell (shell-probe, page script hold.js) more than once
# under one X server with a window manager (openbox), with $XDG_DATA_HOME in a fresh
# folder, works the window from outside (xdotool, wmctrl) and checks the state file
# and the window that comes back. Every wait is bounded.
set -euo pipefail
. "$(dirname "$0")/../case_env.sh"
if [ -z "${WINDOW_STATE_IN_X:-}" ]; then
  screen="-screen 0 1920x1080x24"
  [ "$3" = scale2 ] && screen="-screen 0 3840x2160x24"
  rc=0
  WINDOW_STATE_IN_X=1 in_own_x_server_to_stderr "$screen" "$0" "$@" || rc=$?
  exit $rc
fi

probe=$1 fixture=$2 case=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
wm_pid=""
shell_pid=""
cleanup() {
  [ -n "$shell_pid" ] && kill "$shell_pid" 2>/dev/null || true
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
own_home_folders "$work"
state="$XDG_DATA_HOME/com.harrowfield.velm-app/.window-state.json"

fail() { echo "window_state $case: $*" >&2; [ -f "$state" ] && cat "$state" >&2; exit 1; }

# Runs "$@" every 0.1 s until it succeeds, for at most $1 seconds.
wait_for() {
  local seconds=$1; shift
  for _ in $(seq $((seconds * 10))); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

# A window manager of the X server's own; one that ends before it is up is started again.
for attempt in 1 2 3; do
  openbox >"$work/wm.log" 2>&1 &
  wm_pid=$!
  wait_for 20 sh -c "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || ! kill -0 $wm_pid" || true
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  cat "$work/wm.log" >&2
  kill "$wm_pid" 2>/dev/null || true
  wm_pid=""
done
[ -n "$wm_pid" ] || fail "no window manager"

wid=""
start_shell() {
  "$probe" --dist "$fixture" --script "$here/hold.js" --timeout 60 >"$work/out" 2>"$work/err" &
  shell_pid=$!
  # Searched again until found: a window that goes away while xdotool walks the tree
  # ends that search with an X error.
  wid=""
  for _ in $(seq 200); do
    wid=$(timeout 5 xdotool search --onlyvisible --pid "$shell_pid" 2>/dev/null | head -1) || true
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || fail "no window"
  # Settled: mapped with its frame, and the restore's moves done.
  wait_for 10 sh -c "xprop -id $wid _NET_FRAME_EXTENTS | grep -q '='" || fail "no frame"
  sleep 0.5
}
# Waits for the shell to end and checks its exit code.
expect_exit() {
  local want=$1 rc=0
  for _ in $(seq 200); do kill -0 "$shell_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$shell_pid" 2>/dev/null && fail "the shell did not end"
  wait "$shell_pid" || rc=$?
  shell_pid=""
  [ "$rc" = "$want" ] || { cat "$work/err" >&2; fail "exit code $rc, expected $want"; }
}
close_window() {
  wmctrl -ic "$wid"
  expect_exit 0
}
# The frame's origin and the content size, as the X server has them: "x y w h".
geometry() {
  local info extents left top
  info=$(xwininfo -id "$wid")
  extents=$(xprop -id "$wid" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  read -r left _ top _ <<<"$extents"
  echo "$(($(awk '/Absolute upper-left X/ {print $4}' <<<"$info") - left))" \
       "$(($(awk '/Absolute upper-left Y/ {print $4}' <<<"$info") - top))" \
       "$(awk '/Width:/ {print $2}' <<<"$info")" "$(awk '/Height:/ {print $2}' <<<"$info")"
}
# Waits for the geometry to become "$1" (a pattern), for at most 10 s.
wait_geometry() {
  for _ in $(seq 100); do [[ "$(geometry)" == $1 ]] && return 0; sleep 0.1; done
  fail "geometry $(geometry), expected $1"
}
has_state() { xprop -id "$wid" _NET_WM_STATE | grep -q "$1"; }
# The main record's fields, "width height x y prev_x prev_y maximized fullscreen".
record() {
  python3 - "$state" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["main"]
print(r["width"], r["height"], r["x"], r["y"], r["prev_x"], r["prev_y"],
      str(r["maximized"]).lower(), str(r["fullscreen"]).lower())
PY
}
expect_record() {
  local got
  got=$(record) || fail "the state file does not parse"
  [[ "$got" == $1 ]] || fail "record: $got, expected $1"
}

case $case in
  move_resize)
    start_shell
    xdotool windowmove "$wid" 200 150
    xdotool windowsize "$wid" 1000 700
    wait_geometry "200 150 1000 700"
    sleep 0.3
    close_window
    expect_record "1000 700 200 150 * * false false"
    start_shell
    [ "$(geometry)" = "200 150 1000 700" ] || fail "came back at $(geometry)"
    close_window
    expect_record "1000 700 200 150 * * false false"
    ;;
  maximized)
    start_shell
    xdotool windowmove "$wid" 300 200
    wait_geometry "300 200 1440 900"
    sleep 0.3
    wmctrl -ir "$wid" -b add,maximized_vert,maximized_horz
    wait_for 10 has_state _NET_WM_STATE_MAXIMIZED_HORZ || fail "not maximized"
    sleep 0.3
    close_window
    # The size before maximizing is kept, the position before it is in prev_x, prev_y.
    expect_record "1440 900 * * 300 200 true false"
    start_shell
    wait_for 10 has_state _NET_WM_STATE_MAXIMIZED_HORZ || fail "did not come back maximized"
    wmctrl -ir "$wid" -b remove,maximized_vert,maximized_horz
    wait_for 10 sh -c "! xprop -id $wid _NET_WM_STATE | grep -q MAXIMIZED" || fail "not unmaximized"
    wait_geometry "300 200 1440 900"
    close_window
    ;;
  fullscreen)
    start_shell
    wmctrl -ir "$wid" -b add,fullscreen
    wait_for 10 has_state _NET_WM_STATE_FULLSCREEN || fail "not full-screen"
    sleep 0.3
    close_window
    expect_record "1920 1080 0 0 * * false true"
    start_shell
    wait_for 10 has_state _NET_WM_STATE_FULLSCREEN || fail "did not come back full-screen"
    close_window
    ;;
  corrupted)
    mkdir -p "$(dirname "$state")"
    printf '{"main": [500, 400, 300, 200, 0, 0, false, true, true, false],}' >"$state"
    start_shell
    [ "$(geometry | cut -d' ' -f3-)" = "1440 900" ] || fail "the corrupted file was applied: $(geometry)"
    close_window
    expect_record "1440 900 * * * * false false"
    ;;
  sigterm)
    start_shell
    xdotool windowmove "$wid" 320 240
    wait_geometry "320 240 1440 900"
    sleep 0.3
    kill -TERM "$shell_pid"
    expect_exit 143
    expect_record "1440 900 320 240 * * false false"
    ;;
  scale2)
    export GDK_SCALE=2
    start_shell
    # The X server's pixels are device pixels: the 1440 by 900 entry is 2880 by 1800.
    [ "$(geometry | cut -d' ' -f3-)" = "2880 1800" ] || fail "size at scale 2: $(geometry)"
    xdotool windowmove "$wid" 400 300
    wait_geometry "400 300 2880 1800"
    sleep 0.3
    close_window
    expect_record "2880 1800 400 300 * * false false"
    start_shell
    [ "$(geometry)" = "400 300 2880 1800" ] || fail "came back at $(geometry)"
    close_window
    expect_record "2880 1800 400 300 * * false false"
    ;;
  *) fail "unknown case" ;;
esac
echo "window_state $case: ok"
