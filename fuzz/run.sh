#!/usr/bin/env bash
# Builds the loopback request fuzz target (CMake preset "fuzz", in build/fuzz) and runs it
# for FUZZ_SECONDS (default 60); fails on a crash, and when clang or libFuzzer is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build/fuzz
seconds=${FUZZ_SECONDS:-60}

cd "$root"
mkdir -p "$out"
if ! { cmake --preset fuzz && cmake --build --preset fuzz; } >"$out/build.log" 2>&1; then
  tail -n 40 "$out/build.log" >&2
  echo "fuzz: the loopback fuzz target does not build (clang and libclang-rt-dev are in" \
       "scripts/install-deps.sh); its log: $out/build.log" >&2
  exit 1
fi
mkdir -p "$out/corpus-loopback"
# The fuzzer's progress lines go to a log; its final figures are printed.
log=$out/loopback_fuzz.log
status=0
"$out/fuzz/loopback_fuzz" -max_total_time="$seconds" -max_len=5000 -print_final_stats=1 \
    -dict="$root/fuzz/loopback.dict" -artifact_prefix="$out/" \
    "$out/corpus-loopback" "$root/fuzz/corpus/loopback" >"$log" 2>&1 || status=$?
grep -E '^(stat::|Done )' "$log" || true
if [ $status -ne 0 ]; then
  echo "fuzz: the loopback fuzz target failed (exit $status); its log:" >&2
  tail -n 60 "$log" >&2
  exit $status
fi
