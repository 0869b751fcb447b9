#!/usr/bin/env bash
# Builds everything, runs the fuzz target for a minute when clang is present, then
# every test (unit tests, end-to-end tests under xvfb-run).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j"$(nproc)"
"$root/fuzz/run.sh"
(cd "$root/build" && ctest --output-on-failure -j"$(nproc)")
