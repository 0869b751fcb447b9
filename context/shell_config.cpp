/*
 * Builds this application's ShellConfig from the constants of build_settings.h: one main window,
 * the global API scripts turned on, no content policy, the parsed development server URL, and the
 * updater settings under moduleSettings.
 */
#include "context/shell_config.h"

#include "context/application_context.h"
#include "context_generated/build_settings.h"

namespace appshell::context {

std::string_view compiled_update_endpoint() { return generated::kUpdateEndpoint; }
std::string_view compiled_update_pubkey() { return generated::kUpdatePubkey; }

WindowEntry main_window_entry() {
  WindowEntry entry;  // the window shell's defaults
  entry.label = "main";
  entry.url = "index.html";
  entry.title = std::string(generated::kAppName);
  entry.width = 1440;
  entry.height = 900;
  entry.create = false;  // setup_hook opens it
  entry.dragDropEnabled = false;
  entry.zoomHotkeysEnabled = true;
  return entry;
}

ShellConfig app_shell_config() {
  ShellConfig config;
  config.appName = std::string(generated::kAppName);
  config.appVersion = std::string(generated::kAppVersion);
  config.bundleId = std::string(generated::kBundleId);
  config.windowEntries.push_back(main_window_entry());
  config.withGlobalApi = true;
  config.contentPolicy.reset();
  config.freezeObjectPrototype = false;
  // A URL that fails to parse ends the process with the parser's message.
  auto devServer = Url::parse(generated::kDevServerUrl);
  if (!devServer) fail_startup("invalid development server URL: " + devServer.error());
  config.devServerUrl = std::move(devServer.value());
  config.frontendDir = "../dist";
  config.bundleIcons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                        "icons/icon.ico"};
  config.macosMinimumVersion = "10.13";

  // ordered_json keeps insertion order, so the updater object serialises with endpoints first,
  // then pubkey.
  nlohmann::ordered_json updater = nlohmann::ordered_json::object();
  // The single compiled endpoint becomes an array of one element.
  updater["endpoints"] = nlohmann::ordered_json::array({std::string(compiled_update_endpoint())});
  updater["pubkey"] = std::string(compiled_update_pubkey());
  config.moduleSettings = nlohmann::ordered_json::object();
  config.moduleSettings["updater"] = std::move(updater);
  return config;
}

}  // namespace appshell::context
