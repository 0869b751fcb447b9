// The permission check runs for every call a page makes.
#include <benchmark/benchmark.h>

#include "context/grants/check_grant.h"

namespace {

using appshell::context::build_permission_table;
using appshell::context::check_grant;
using appshell::context::PermissionTable;

// Builds the table on first call as a function-local static, so every benchmark shares one
// instance and building it is never timed.
const PermissionTable& table() {
  static const PermissionTable built = build_permission_table();
  return built;
}

// Times check_grant for one key, window and page, with "main" as the fourth argument; `admitted`
// is the answer the case expects.
void run(benchmark::State& state, const char* key, const char* window, const char* page, bool admitted) {
  const PermissionTable& t = table();
  for (auto _ : state) {
    auto match = check_grant(t, key, window, "main", page);
    // DoNotOptimize keeps the compiler from dropping the unused result, and the call with it.
    benchmark::DoNotOptimize(match);
  }
  // One untimed call after the loop checks the answer, so a case that times the wrong path reports
  // an error instead of a number; an admitted check is one whose optional has a value.
  if (check_grant(t, key, window, "main", page).has_value() != admitted)
    state.SkipWithError("unexpected answer");
}

void BM_CheckGrant_Admitted(benchmark::State& state) {
  run(state, "plugin:window|set_fullscreen", "main", "appshell://localhost/index.html", true);
}
void BM_CheckGrant_AdmittedTwice(benchmark::State& state) {
  run(state, "plugin:window|is_fullscreen", "main", "appshell://localhost/index.html", true);
}
// Same window and page as the admitted case, but a key that should be refused.
void BM_CheckGrant_RefusedUnknownKey(benchmark::State& state) {
  run(state, "plugin:window|set_title", "main", "appshell://localhost/index.html", false);
}
// The admitted key from a remote page must be refused.
void BM_CheckGrant_RefusedRemotePage(benchmark::State& state) {
  run(state, "plugin:window|set_fullscreen", "main", "https://example.org/", false);
}

BENCHMARK(BM_CheckGrant_Admitted);
BENCHMARK(BM_CheckGrant_AdmittedTwice);
BENCHMARK(BM_CheckGrant_RefusedUnknownKey);
BENCHMARK(BM_CheckGrant_RefusedRemotePage);

}  // namespace
