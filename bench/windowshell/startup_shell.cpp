// The shell side of the start-up comparison: the real start-up (run_shell on the
// compiled bundle) with one added module whose page script reports the main page's
// DOMContentLoaded; prints "dcl" and ends there.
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
        "document.addEventListener('DOMContentLoaded', () => window.webkit.messageHandlers.bench.postMessage('dcl'));";
    builder.register_module(module);
  };
  seam.before_setup = [](appshell::windowshell::App& app) {
    app.register_message_handler("bench", [](appshell::windowshell::ScriptMessage&&) {
      std::puts("dcl");
      std::fflush(stdout);
      _exit(0);
    });
  };
  return appshell::shell::run_shell(appshell::context::compiled_asset_bundle(), &seam);
}
