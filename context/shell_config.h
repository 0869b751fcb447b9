#pragma once
// The compiled configuration of the shell. The member initialisers
// are the window shell's defaults; `app_shell_config()` gives this application's
// values. No configuration file is read at run time.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/url.h"
#include "context/window_entry.h"

namespace appshell::context {

struct ShellConfig {
  std::string appName;
  std::string appVersion;
  std::string bundleId;
  std::vector<WindowEntry> windowEntries;
  // Every page gets `__APPSHELL__` and the module page interfaces (the GlobalApiScripts).
  bool withGlobalApi = false;
  // No content security policy when absent: pages are served without one.
  std::optional<std::string> contentPolicy;
  bool freezeObjectPrototype = false;
  // Used only while the web client is developed; the shell serves the embedded assets.
  Url devServerUrl;
  // The folder of the built web client at build time (not read at run time).
  std::string frontendDir;
  // The application icons of the bundle, relative paths used by the packaging step.
  std::vector<std::string> bundleIcons;
  std::string macosMinimumVersion;
  // The bundle's copyright line and its one author, shown by the About item; neither
  // is configured for this application.
  std::optional<std::string> bundleCopyright;
  std::optional<std::string> bundleAuthor;
  // Settings of the extension modules by module name, keys in insertion order:
  // {"updater": {"endpoints": [<https address>], "pubkey": <152 base64 characters>}}.
  nlohmann::ordered_json moduleSettings = nlohmann::ordered_json::object();
};

// The one window entry of this application (label "main", page "index.html", …).
WindowEntry main_window_entry();

// This application's configuration, as build_context stores it. Ends the
// process with a message if a compiled-in value does not parse (it always does).
ShellConfig app_shell_config();

// The update settings compiled in from the CMake cache variables
// APPSHELL_UPDATE_ENDPOINT and APPSHELL_UPDATE_PUBKEY.
std::string_view compiled_update_endpoint();
std::string_view compiled_update_pubkey();

}  // namespace appshell::context
