// The shell side of the start-up comparison: the real start-up (run_shell on the
// compiled bundle) with one added module whose page script reports the main page's
// DOMContentLoaded through the bridge (one call, about as long as the bare program's
// message); prints "dcl" and ends there.
#include <cstdio>
#include <unistd.h>

#include "context/asset_bundle.h"
#include "shell/startup.h"

int main() {
  appshell::shell::StartupSeam seam;
  seam.after_modules = [](appshell::windowshell::AppBuilder& builder) {
    appshell::windowshell::Module module;
    module.name = "bench";
    module.page_script =
        "document.addEventListener('DOMContentLoaded', () => window.__APPSHELL_INTERNALS__.invoke('bench_dcl'));";
    builder.register_module(module);
  };
  seam.test_commands["bench_dcl"] = {appshell::windowshell::RunOn::Inline, [](appshell::windowshell::Invocation) {
                                       std::puts("dcl");
                                       std::fflush(stdout);
                                       _exit(0);
                                     }};
  return appshell::shell::run_shell(appshell::context::compiled_asset_bundle(), &seam);
}
