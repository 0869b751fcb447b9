# Sourced by the end-to-end runners: what each case gets of its own.

# in_own_x_server SERVER_ARGS ERR_FILE COMMAND...: runs COMMAND under an X server of
# its own, its stderr in ERR_FILE, and answers its exit code. Parallel runs of
# xvfb-run -a can race for a display number: the search starts at a random number and
# is tried again when the server did not start.
in_own_x_server() {
  local server_args=$1 err=$2 rc=0
  shift 2
  for _ in 1 2 3; do
    rc=0
    xvfb-run -a -n $((RANDOM % 800 + 100)) -s "$server_args" "$@" 2>"$err" || rc=$?
    grep -q "Xvfb failed to start" "$err" || break
  done
  return $rc
}

# in_own_x_server_to_stderr SERVER_ARGS COMMAND...: the same, with COMMAND's stderr
# passed on once it is over.
in_own_x_server_to_stderr() {
  local server_args=$1 err rc=0
  shift
  err=$(mktemp)
  in_own_x_server "$server_args" "$err" "$@" || rc=$?
  cat "$err" >&2
  rm -f "$err"
  return $rc
}

# own_home_folders DIR: HOME and the XDG folders, fresh, below DIR.
own_home_folders() {
  export HOME="$1/home" XDG_CONFIG_HOME="$1/config" XDG_DATA_HOME="$1/data" \
         XDG_CACHE_HOME="$1/cache" XDG_RUNTIME_DIR="$1/runtime"
  mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
}
