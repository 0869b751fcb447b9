// shell-probe --dist DIR --script FILE [--timeout SECONDS]
//             [--update-endpoint URL]... [--update-pubkey TEXT] [--update-ca FILE]
//             [--update-authoriser PROGRAM] [--case-arg NAME=VALUE]...
//
// Starts the real shell as the executable does (same modules, context and main
// window) on a bundle built from DIR at run time, waits for the main page's load,
// runs prelude.js and FILE in the main page as the body of one async function and prints the
// resolved value as JSON on stdout (exit 0). A rejection prints its text on stderr
// (exit 1); no answer within the time limit exits 2. The --update-* flags build the
// updater with these endpoints and key in place of the compiled ones, trusting FILE's
// CA besides the system's store, and running PROGRAM in place of the platform's
// authoriser. A case reads its --case-arg values on the probe scheme (a port its peer
// chose, say). A run that the page restarts waits for the run it started before it
// ends (its exit code is that run's when it failed).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "shell/startup.h"
#include "tests/e2e/pagescripts_probe.h"
#include "tests/e2e/probe_module.h"
#include "tests/e2e/run_probe.h"
#include "tools/bundle_builder.h"
#include "windowshell/gtk/testing_access.h"

namespace {

struct ProbeRun {
  std::string script;
  int timeout_seconds = 60;
  // The script runs again in every new main document; only the run in the current
  // document counts (a case may reload the page and go on in the new document).
  unsigned generation = 0;
  appshell::windowshell::App* app = nullptr;
};

void finish(ProbeRun& run, int code) {
  std::fflush(stdout);
  std::fflush(stderr);
  run.app->exit(code);
}

struct ScriptRun {
  ProbeRun* run;
  unsigned generation;
};

void on_script_done(GObject* source, GAsyncResult* result, gpointer data) {
  auto* script_run = static_cast<ScriptRun*>(data);
  auto& run = *script_run->run;
  const bool current = script_run->generation == run.generation;
  delete script_run;
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (!current) {
    if (error) g_error_free(error);
    if (value) g_object_unref(value);
    return;
  }
  if (!value) {
    std::fprintf(stderr, "%s\n", error ? error->message : "the script failed");
    if (error) g_error_free(error);
    return finish(run, 1);
  }
  char* json = jsc_value_is_undefined(value) ? nullptr : jsc_value_to_json(value, 0);
  std::printf("%s\n", json ? json : "null");
  g_free(json);
  g_object_unref(value);
  finish(run, 0);
}

std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "shell-probe: cannot read %s\n", path);
    std::exit(3);
  }
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  const char* dist = nullptr;
  const char* script = nullptr;
  ProbeRun run;
  appshell::shell::StartupSeam seam;
  std::vector<std::string> update_endpoints;
  const char* update_pubkey = nullptr;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    if (flag == "--dist") dist = argv[i + 1];
    else if (flag == "--script") script = argv[i + 1];
    else if (flag == "--timeout") run.timeout_seconds = std::atoi(argv[i + 1]);
    else if (flag == "--update-endpoint") update_endpoints.push_back(argv[i + 1]);
    else if (flag == "--update-pubkey") update_pubkey = argv[i + 1];
    else if (flag == "--update-ca") seam.updater.extra_ca_file = argv[i + 1];
    else if (flag == "--update-authoriser") seam.updater.authoriser = argv[i + 1];
    else if (flag == "--case-arg" && !appshell::e2e::add_case_arg(argv[i + 1])) {
      std::fprintf(stderr, "shell-probe: --case-arg takes NAME=VALUE\n");
      return 3;
    }
  }
  if (!update_endpoints.empty() || update_pubkey)
    seam.updater.settings = nlohmann::ordered_json{{"endpoints", update_endpoints},
                                                   {"pubkey", update_pubkey ? update_pubkey : ""}};
  if (!dist || !script || run.timeout_seconds <= 0) {
    std::fprintf(stderr, "usage: shell-probe --dist DIR --script FILE [--timeout SECONDS]\n");
    return 3;
  }
  run.script = read_file(APPSHELL_E2E_PRELUDE) + read_file(script);
  appshell::tools::BuiltBundle bundle = appshell::tools::build_bundle_from_folder(dist);

  seam.opener = appshell::e2e::install_recording_opener();
  seam.after_modules = [](appshell::windowshell::AppBuilder& builder) {
    builder.register_module(appshell::e2e::probe_module());
  };
  seam.test_commands = appshell::e2e::probe_test_commands();
  seam.before_setup = [&run](appshell::windowshell::App& app) {
    run.app = &app;
    appshell::e2e::register_probe_scheme(app);
    g_timeout_add_seconds(static_cast<guint>(run.timeout_seconds), [](gpointer data) -> gboolean {
      auto& r = *static_cast<ProbeRun*>(data);
      std::fprintf(stderr, "shell-probe: no answer within %d s\n", r.timeout_seconds);
      finish(r, 2);
      return G_SOURCE_REMOVE;
    }, &run);
    // What the menu cases that end the run read from the error stream.
    app.on_window_event([](appshell::windowshell::Window& window, const appshell::windowshell::WindowEvent& event) {
      if (std::holds_alternative<appshell::windowshell::WindowCloseRequested>(event))
        std::fprintf(stderr, "shell-probe: window %s: close requested\n", window.label().c_str());
      if (std::holds_alternative<appshell::windowshell::WindowDestroyed>(event))
        std::fprintf(stderr, "shell-probe: window %s: destroyed\n", window.label().c_str());
    });
    app.on_exit([] { std::fprintf(stderr, "shell-probe: the exit listeners ran\n"); });
    app.on_page_load([&run](appshell::windowshell::Webview& webview, appshell::windowshell::PageLoad load,
                            const std::string&) {
      if (webview.label() != "main" || load != appshell::windowshell::PageLoad::Finished) return;
      auto* script_run = new ScriptRun{&run, ++run.generation};
      WebKitWebView* view = appshell::windowshell::gtk::web_view_of(webview);
      webkit_web_view_call_async_javascript_function(view, run.script.c_str(), static_cast<gssize>(run.script.size()),
                                                     nullptr, nullptr, nullptr, nullptr, on_script_done, script_run);
    });
  };
  const int code = appshell::shell::run_shell(bundle.bundle(), &seam);
  return appshell::e2e::wait_for_restarted_runs(code, run.timeout_seconds + 30);
}
