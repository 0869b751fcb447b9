#!/usr/bin/env bash
# The sanitizer builds and their tests, run by .ci/run after scripts/test.sh:
#   asan: ASan and UBSan (CMake preset "asan", in build/asan), every test, the
#         end-to-end cases included;
#   tsan: TSan (preset "tsan", in build/tsan), the unit tests.
# A sanitizer report fails its test and so the run. The sanitizers' options and
# suppression files (scripts/sanitizers/) are set here, so that a clean checkout runs as
# CI does. Arguments pick the stages (default: asan tsan).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
supp=$root/scripts/sanitizers
"$root/scripts/install-deps.sh"
cd "$root"
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}

# Also in force for what the builds run (the generators in tools/, the test listing).
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp"
export TSAN_OPTIONS="second_deadlock_stack=1:suppressions=$supp/tsan.supp"
unset LSAN_OPTIONS

stage_asan() {
  cmake --preset asan >/dev/null
  cmake --build --preset asan
  (cd build/asan && ctest --output-on-failure -LE e2e)
  # The end-to-end cases: the toolkit's suppressions, found by name in fully unwound
  # stacks; a quarantine of 16 MiB of freed blocks rather than 256, since the cases that
  # bound the shell's resident memory would count the quarantine as growth.
  (cd build/asan &&
    ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0:quarantine_size_mb=16" \
    LSAN_OPTIONS="suppressions=$supp/lsan-toolkit.supp:print_suppressions=0" \
    ctest --output-on-failure -L e2e)
}

stage_tsan() {
  cmake --preset tsan >/dev/null
  cmake --build --preset tsan
  (cd build/tsan && ctest --output-on-failure -LE e2e)
}

stages=("$@")
[ ${#stages[@]} -gt 0 ] || stages=(asan tsan)
for stage in "${stages[@]}"; do
  case $stage in
    asan | tsan) ;;
    *) echo "test-sanitizers: no stage named $stage (asan, tsan)" >&2; exit 2 ;;
  esac
  start=$SECONDS
  "stage_$stage"
  echo "test-sanitizers: the $stage stage passed in $((SECONDS - start)) s"
done
