#!/usr/bin/env bash
# Builds the shell and runs it; under xvfb-run when there is no display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" --target velm-app -j"$(nproc)"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$root/build/velm-app" "$@"
else
  exec xvfb-run -a "$root/build/velm-app" "$@"
fi
