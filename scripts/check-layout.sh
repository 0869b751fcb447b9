#!/usr/bin/env bash
# Keeps the toolkit inside windowshell/gtk/, src/ and tests/e2e/:
#   scripts/check-layout.sh            no other source includes a GTK, GDK, WebKit, tray,
#                                      JavaScriptCore, libsoup or GLib header;
#   scripts/check-layout.sh BUILD_DIR  and no unit-test program (base/, context/,
#                                      windowshell/, shell/) built there links GTK or WebKitGTK.
# GLib is forbidden too: no platform-neutral code needs it, and its types and main
# loop are the toolkit's.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
failed=0

# Files outside those folders that may include such headers, each with the reason.
allowed=(
  tests/windowshell/bridge/page_scripts_test.cpp  # runs the page scripts in a bare JavaScriptCore
  bench/windowshell/startup_bare.cpp              # the bare WebKitGTK program start-up is compared with
  bench/windowshell/bridge/round_trip_bench.cpp   # the bare WebKitGTK page round trips are compared with
  bench/shell/modules/updater_check_bench.cpp     # drives the page's checks in the web view
  bench/page_run.h                                # runs timed scripts in a benchmark's web view
)
toolkit_include='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](gtk|gdk|gdk-pixbuf|webkit|webkit2|JavaScriptCore|jsc|libsoup|glib|gio|gobject|cairo|pango|atk|X11|libayatana-appindicator)[/.-]'

cd "$root"
# The list first, so that a git that cannot read the checkout fails the check
# instead of leaving nothing to look at.
if ! sources=$(git ls-files -z --cached --others --exclude-standard -- \
                 '*.c' '*.cc' '*.cpp' '*.cxx' '*.h' '*.hh' '*.hpp' '*.inc' '*.mm' | tr '\0' '\n'); then
  echo "check-layout: git could not list the sources of $root" >&2
  exit 1
fi
if [ -z "$sources" ]; then
  echo "check-layout: no sources found in $root" >&2
  exit 1
fi
while IFS= read -r file; do
  case $file in
    windowshell/gtk/* | src/* | tests/e2e/*) continue ;;
  esac
  for exception in "${allowed[@]}"; do
    [ "$file" = "$exception" ] && continue 2
  done
  if lines=$(grep -nE "$toolkit_include" "$file"); then
    while IFS= read -r line; do
      echo "check-layout: $file:$line: toolkit header outside windowshell/gtk/, src/ and tests/e2e/" >&2
    done <<<"$lines"
    failed=1
  fi
done <<<"$sources"

if [ $# -gt 0 ]; then
  build_dir=$1
  checked=0
  while IFS= read -r -d '' program; do
    checked=$((checked + 1))
    libraries=$(ldd "$program")
    linked=$(grep -oE 'lib(gtk-3|webkit2gtk-[0-9.]+)\.so[.0-9]*' <<<"$libraries" | sort -u | tr '\n' ' ' || true)
    if [ -n "$linked" ]; then
      echo "check-layout: ${program#"$build_dir"/} links ${linked}(the toolkit belongs to windowshell/gtk/)" >&2
      failed=1
    fi
  done < <(find "$build_dir/tests" -maxdepth 1 -type f -perm -u+x \
             \( -name 'base-*' -o -name 'context-*' -o -name 'windowshell-*' -o -name 'shell-*' \) -print0)
  if [ $checked -eq 0 ]; then
    echo "check-layout: no unit-test programs (base-*, context-*, windowshell-*, shell-*) in $build_dir/tests; build them first" >&2
    failed=1
  fi
fi
exit $failed
