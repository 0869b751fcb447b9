#!/usr/bin/env bash
# Builds everything and runs every test (unit tests, end-to-end tests under xvfb-run),
# then the fuzz target for a short while when clang is present.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j"$(nproc)"
(cd "$root/build" && ctest --output-on-failure -j"$(nproc)")
if [ -x "$root/fuzz/run.sh" ]; then
  "$root/fuzz/run.sh"
fi
