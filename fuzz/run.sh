#!/usr/bin/env bash
# Builds the loopback request fuzz target with clang++ and runs it for 60 seconds;
# fails on a crash. Skips when clang++ or libFuzzer is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${FUZZ_BUILD_DIR:-$root/build/fuzz}
seconds=${FUZZ_SECONDS:-60}

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not found, skipped"
  exit 0
fi
mkdir -p "$out/corpus-loopback"
probe="$out/probe.cpp"
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' >"$probe"
if ! clang++ -fsanitize=fuzzer "$probe" -o "$out/probe" >/dev/null 2>&1; then
  echo "fuzz: clang++ has no libFuzzer runtime, skipped"
  exit 0
fi
flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -I"$root")
if ! clang++ "${flags[@]}" -o "$out/loopback_fuzz" \
    "$root/fuzz/loopback_fuzz.cpp" "$root/shell/loopback/loopback_request.cpp" "$root/shell/loopback/success_page.cpp" "$root/base/utf8.cpp"
then
  echo "fuzz: the loopback fuzz target does not build" >&2
  exit 1
fi
# The fuzzer's progress lines go to a log; its final figures are printed.
log="$out/loopback_fuzz.log"
status=0
"$out/loopback_fuzz" -max_total_time="$seconds" -max_len=5000 -print_final_stats=1 \
    -dict="$root/fuzz/loopback.dict" -artifact_prefix="$out/" \
    "$out/corpus-loopback" "$root/fuzz/corpus/loopback" >"$log" 2>&1 || status=$?
grep -E '^(stat::|Done )' "$log" || true
if [ $status -ne 0 ]; then
  echo "fuzz: the loopback fuzz target failed (exit $status); its log:" >&2
  tail -n 60 "$log" >&2
  exit $status
fi
