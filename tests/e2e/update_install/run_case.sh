#!/usr/bin/env bash
# Update install end-to-end cases: run_case.sh PROBE SWAP_PROGRAM FIXTURE_DIR CASE
# A copy of shell-probe and of the swap program in a fresh folder stands as the
# installed bundle (the build tree's own programs are never touched); the local HTTPS
# update host serves a release archive made and signed at test time; the page script
# CASE.js checks, downloads and installs, and this script then checks the bundle.
#   install       the new files replace the old ones
#   unprivileged  the probe runs as an unprivileged user, the bundle in a root-owned
#                 folder: the install reaches the authoriser, a refusing stand-in,
#                 and the old bundle stays byte for byte
# Every wait is bounded.
set -euo pipefail
. "$(dirname "$0")/../case_env.sh"
if [ -z "${UPDATE_INSTALL_IN_X:-}" ]; then
  rc=0
  UPDATE_INSTALL_IN_X=1 in_own_x_server_to_stderr "-ac -screen 0 1280x800x24" "$0" "$@" || rc=$?
  exit $rc
fi

probe=$1 swap=$2 fixture=$3 case=$4
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"
fail() { echo "update_install $case: $*" >&2; [ -f "$work/err" ] && cat "$work/err" >&2; exit 1; }

# The user the probe runs as: root for "install", nobody for "unprivileged".
as_user=()
user_home="$work/user"
if [ "$case" = unprivileged ]; then
  [ "$(id -u)" = 0 ] || { echo "update_install unprivileged: needs root to drop to another user" >&2; exit 1; }
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
fi
mkdir -p "$user_home"/{home,config,data,cache,runtime,tmp}
chmod 700 "$user_home/runtime"
[ ${#as_user[@]} -eq 0 ] || chown -R 65534:65534 "$user_home"

# The bundle: a root-owned folder "apps" that only root may write, and in it the bundle
# with the probe and the swap program beside it.
apps="$work/apps"
bundle="$apps/velm-app.app"
mkdir -p "$bundle/lib"
cp "$probe" "$bundle/shell-probe"
cp "$swap" "$bundle/appshell-update-swap"
echo "3.57.3" >"$bundle/OLD-RELEASE"
echo "old" >"$bundle/lib/old.txt"
chmod -R go-w "$apps"
chmod 755 "$apps" "$bundle"
tree_digest() { (cd "$1" && find . -printf '%p %y %m %l\n' | LC_ALL=C sort && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum) | sha256sum; }
old_digest=$(tree_digest "$bundle")

# The refusing stand-in authoriser records its arguments and answers as pkexec does
# when the user dismisses the request.
authoriser="$work/authoriser"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" > %s/authoriser.args\nexit 126\n' "$user_home/tmp" >"$authoriser"
chmod 755 "$authoriser"

python3 "$here/../update_https_server.py" "$work/host" --endpoints 1 --archive 300000 >"$work/host.out" 2>&1 &
server_pid=$!
mkdir -p "$work/host"
for _ in $(seq 1 300); do [ -f "$work/host/probe.args" ] && break; sleep 0.1; done
[ -f "$work/host/probe.args" ] || { cat "$work/host.out" >&2; fail "the update host wrote no probe.args"; }
chmod -R a+rX "$work/host"
mapfile -t host_args <"$work/host/probe.args"

rc=0
env -u XAUTHORITY HOME="$user_home/home" XDG_CONFIG_HOME="$user_home/config" XDG_DATA_HOME="$user_home/data" \
  XDG_CACHE_HOME="$user_home/cache" XDG_RUNTIME_DIR="$user_home/runtime" TMPDIR="$user_home/tmp" \
  ${as_user[@]+"${as_user[@]}"} "$bundle/shell-probe" --dist "$fixture" --script "$here/$case.js" --timeout 60 \
  --update-authoriser "$authoriser" "${host_args[@]}" >"$work/out" 2>"$work/err" || rc=$?
[ $rc -eq 0 ] || fail "the probe failed (exit $rc)"
python3 - "$work/out" "$here/$case.expected.json" <<'PY' || fail "the page's result differs"
import json, sys
got = json.loads(open(sys.argv[1]).read().strip().splitlines()[-1])
want = json.load(open(sys.argv[2]))
if got != want:
    print("  got:      " + json.dumps(got, sort_keys=True), file=sys.stderr)
    print("  expected: " + json.dumps(want, sort_keys=True), file=sys.stderr)
    sys.exit(1)
PY

leftovers=$(find "$apps" "$user_home/tmp" -mindepth 1 -maxdepth 1 ! -name velm-app.app ! -name authoriser.args)
[ -z "$leftovers" ] || fail "temporary folders were left: $leftovers"
case "$case" in
  install)
    [ "$(cat "$bundle/NEW-RELEASE")" = "9.0.0" ] || fail "the new release is not in place"
    [ -x "$bundle/bin/velm-app" ] || fail "the new program lost its mode"
    [ "$(stat -c %s "$bundle/data/payload")" = 300000 ] || fail "the payload is not whole"
    [ ! -e "$bundle/shell-probe" ] && [ ! -e "$bundle/OLD-RELEASE" ] && [ ! -e "$bundle/lib" ] || fail "old files remain"
    ;;
  unprivileged)
    [ "$(tree_digest "$bundle")" = "$old_digest" ] || fail "the old bundle changed"
    # The stand-in got the swap program beside the executable, then the two folders.
    mapfile -t asked <"$user_home/tmp/authoriser.args"
    [ "${#asked[@]}" = 3 ] && [ "${asked[0]}" = "$bundle/appshell-update-swap" ] && [ "${asked[2]}" = "$bundle" ] ||
      fail "the authoriser was asked: ${asked[*]}"
    ;;
esac
echo "update_install $case: ok"
