#!/usr/bin/env bash
# Builds the benchmarks (Release, in build/bench) and runs each as it must be run, then
# prints every ratio against its bare counterpart on a line of its own, and the times of
# the benchmarks that have no counterpart.
#   scripts/bench.sh [--source DIR --build DIR]
# --source measures another checkout with the same bench target names (e.g. an older
# commit, where the benchmarks are always part of the build); --build is then required
# so that nothing is written into that checkout.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source_dir=$root
build_dir=
while [ $# -gt 0 ]; do
  case $1 in
    --source) source_dir=$(cd "$2" && pwd); shift 2 ;;
    --build) build_dir=$2; shift 2 ;;
    *) echo "usage: $0 [--source DIR --build DIR]" >&2; exit 2 ;;
  esac
done
if [ -z "$build_dir" ]; then
  if [ "$source_dir" != "$root" ]; then
    echo "bench: --source needs --build (a folder outside that checkout)" >&2
    exit 2
  fi
  build_dir=$root/build/bench
fi
mkdir -p "$build_dir"
build_dir=$(cd "$build_dir" && pwd)

plain=(bench-context-asset_bundle_bench bench-context-check_grant_bench bench-context-permission_table_bench
       bench-shell-window_state_bench bench-shell-update_archive_bench bench-shell-update_download_bench)
# Both open web views, so they run under their own X server; the start-up one also
# needs -noreset, as it connects a new client as soon as the previous one has left.
bridge=bench-bridge-round_trip_bench
updater=bench-shell-updater_check_bench
startup=bench-windowshell-startup_bench

"$root/scripts/install-deps.sh"
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
log=$build_dir/bench-build.log
# BUILD_BENCHMARKS is unknown to older checkouts, which build the benchmarks anyway.
if ! { cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_BENCHMARKS=ON &&
       cmake --build "$build_dir" --target "${plain[@]}" "$bridge" "$updater" "$startup"; } >"$log" 2>&1; then
  tail -n 40 "$log" >&2
  echo "bench: the build failed; its log: $log" >&2
  exit 1
fi

results=$build_dir/bench-results
rm -rf "$results"
mkdir -p "$results"

# run NAME [COMMAND PREFIX...]: runs the benchmark NAME, its JSON into $results/NAME.json.
run() {
  local name=$1
  shift
  local exe
  exe=$(find "$build_dir" -type f -name "$name" -perm -u+x -print -quit)
  if [ -z "$exe" ]; then
    echo "bench: $name was not built" >&2
    exit 1
  fi
  echo "bench: running $name" >&2
  if ! "$@" "$exe" --benchmark_out="$results/$name.json" --benchmark_out_format=json \
      >"$results/$name.log" 2>&1; then
    tail -n 40 "$results/$name.log" >&2
    echo "bench: $name failed; its log: $results/$name.log" >&2
    exit 1
  fi
}

for name in "${plain[@]}"; do run "$name"; done
run "$bridge" xvfb-run -a -s "-screen 0 1920x1080x24"
run "$updater" xvfb-run -a -s "-screen 0 1920x1080x24"
run "$startup" xvfb-run -a -s "-screen 0 1920x1080x24 -noreset"

python3 - "$results" "${plain[@]}" "$bridge" "$updater" "$startup" <<'EOF'
import json, sys

folder, names = sys.argv[1], sys.argv[2:]
print(f"== {folder}")
for name in names:
    short = name.split("-")[-1].removesuffix("_bench")
    with open(f"{folder}/{name}.json") as f:
        runs = [b for b in json.load(f)["benchmarks"] if b.get("run_type", "iteration") == "iteration"]
    def label(b, what):
        # The name without its arguments ("/min_time:3.000", "/15", ...).
        return f"{short} {b['name'].split('/')[0].removeprefix('BM_')} {what}"
    ratios = [(b, k) for b in runs for k in b if k.endswith("ratio")]
    if ratios:
        for b, key in ratios:
            print(f"{label(b, key):<56} {b[key]:.3f}")
    else:
        for b in runs:
            print(f"{label(b, 'time'):<56} {b['real_time']:.4g} {b['time_unit']}")
EOF
