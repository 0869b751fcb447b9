#!/usr/bin/env bash
# Checks that toolkit headers stay in the toolkit's folders, builds the shell and its tests
# (RelWithDebInfo, in build/test), runs the fuzz target for a minute, then every test
# (unit tests, end-to-end tests under xvfb-run).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
cd "$root"
"$root/scripts/check-layout.sh"
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
cmake --preset test >/dev/null
cmake --build --preset test
# The unit tests run without a display: none of their programs may link the toolkit.
"$root/scripts/check-layout.sh" build/test
"$root/fuzz/run.sh"
(cd "$root/build/test" && ctest --output-on-failure)
