// The permission table is built once at start-up, inside build_context.
#include <benchmark/benchmark.h>

#include "context/grants/permission_table.h"

namespace {

// Each iteration builds a fresh table, so its destruction is timed as well.
void BM_BuildPermissionTable(benchmark::State& state) {
  for (auto _ : state) {
    auto table = appshell::context::build_permission_table();
    benchmark::DoNotOptimize(table);
  }
}

// Times the catalogue build on its own, beside the whole table build.
void BM_BuildPermissionCatalogue(benchmark::State& state) {
  for (auto _ : state) {
    auto manifests = appshell::context::build_permission_catalogue();
    benchmark::DoNotOptimize(manifests);
  }
}

BENCHMARK(BM_BuildPermissionTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildPermissionCatalogue)->Unit(benchmark::kMicrosecond);

}  // namespace
