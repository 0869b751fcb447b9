#!/usr/bin/env bash
# Runs one end-to-end case: run_case.sh PROBE CASE.js FIXTURE_DIR [EXPECTED.json]
# The case runs in the main page of a fresh shell under its own X server, with a
# HOME and XDG folders of its own. Without an expected file the case asserts by
# itself (it throws on failure); with one, its JSON result must equal the file's.
set -uo pipefail
probe=$1 case_file=$2 fixture=$3 expected=${4:-}
. "$(dirname "$0")/case_env.sh"

work=${APPSHELL_E2E_WORK:-$(mktemp -d)}
trap 'rm -rf "$work"' EXIT
own_home_folders "$work"

# A case whose file has the line "// session bus: own" runs, with its peer, on a
# session bus of its own; with "// session bus: none" the shell finds no session bus.
# The bus starts after the folders: what it starts for the shell (the accessibility
# bus) keeps its socket below them, not in one place that parallel cases share.
if grep -q '^// session bus: own' "$case_file" && [ -z "${APPSHELL_E2E_WORK:-}" ]; then
  APPSHELL_E2E_WORK=$work exec dbus-run-session -- bash "$0" "$@"
fi
if grep -q '^// session bus: none' "$case_file"; then
  export DBUS_SESSION_BUS_ADDRESS="disabled:"
fi

# An optional cases/<name>.peer.sh runs beside the shell (a browser played by curl,
# say); it gets the work folder and must exit 0 within the case's time.
peer="${case_file%.js}.peer.sh"
peer_pid=""
if [ -f "$peer" ]; then
  bash "$peer" "$work" >"$work/peer.out" 2>&1 &
  peer_pid=$!
fi

# A case whose file has the line "// probe args: from peer" starts the shell with the
# extra flags its peer writes, one a line, into WORK/probe.args (a port the system chose).
extra_args=()
if grep -q '^// probe args: from peer' "$case_file"; then
  for _ in $(seq 1 300); do
    [ -f "$work/probe.args" ] && break
    sleep 0.1
  done
  if [ ! -f "$work/probe.args" ]; then
    echo "the peer wrote no probe.args:" >&2
    cat "$work/peer.out" >&2
    [ -z "$peer_pid" ] || kill "$peer_pid" 2>/dev/null
    exit 1
  fi
  mapfile -t extra_args <"$work/probe.args"
fi

# A case whose file has the line "// window manager: openbox" runs with openbox in its
# X server (focus, minimize, maximize and closing as a desktop does them).
launch=("$probe")
if grep -q '^// window manager: openbox' "$case_file"; then
  launch=(bash -c 'openbox --sm-disable >/dev/null 2>&1 & wm=$!
    "$@"; rc=$?; kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null; exit $rc' with-openbox "$probe")
fi

in_own_x_server "-screen 0 1920x1080x24" "$work/err" \
  "${launch[@]}" --dist "$fixture" --script "$case_file" --timeout "${E2E_TIMEOUT:-60}" ${extra_args[@]+"${extra_args[@]}"} \
  >"$work/out"
rc=$?
if [ -n "$peer_pid" ]; then
  if ! wait "$peer_pid"; then
    echo "peer failed:" >&2
    cat "$work/peer.out" >&2
    [ $rc -ne 0 ] || rc=1
  fi
fi
if [ $rc -ne 0 ]; then
  echo "case failed (exit $rc):" >&2
  cat "$work/err" >&2
  exit $rc
fi
cat "$work/out"
# An optional cases/<name>.check.py gets the case's stdout and stderr files and fails
# the case by exiting non-zero (for what only the error stream shows).
check="${case_file%.js}.check.py"
if [ -f "$check" ]; then
  python3 "$check" "$work/out" "$work/err" || { cat "$work/err" >&2; exit 1; }
fi
if [ -n "$expected" ]; then
  python3 - "$work/out" "$expected" <<'PY' || exit 1
import json, sys
got = json.loads(open(sys.argv[1]).read().strip().splitlines()[-1])
want = json.load(open(sys.argv[2]))
if got != want:
    print("result differs from the expected file:", file=sys.stderr)
    print("  got:      " + json.dumps(got, sort_keys=True), file=sys.stderr)
    print("  expected: " + json.dumps(want, sort_keys=True), file=sys.stderr)
    sys.exit(1)
PY
fi
exit 0
