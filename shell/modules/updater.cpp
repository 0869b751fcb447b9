#include "shell/modules/updater.h"

#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include "base/fail_startup.h"
#include "shell/modules/http_client.h"
#include "shell/modules/update_check.h"
#include "shell/modules/update_settings.h"
#include "windowshell/app.h"
#include "windowshell/command_args.h"
#include "windowshell/target_platform.h"
#include "windowshell/window.h"

namespace appshell::shell {
namespace {

using windowshell::App;
using windowshell::Invocation;

struct UpdaterState {
  UpdaterOptions options;
  UpdaterFacts facts;
  std::unique_ptr<HttpClient> client;
};

// The running executable's bundle by the target platform's rule.
std::optional<std::filesystem::path> running_bundle_path() {
  std::error_code error;
  std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  return windowshell::installed_bundle_path(executable, windowshell::target_platform());
}

void start(UpdaterState& state, App& app) {
  const auto& module_settings = app.context().config.moduleSettings;
  nlohmann::ordered_json settings_value = nullptr;
  if (state.options.settings) settings_value = *state.options.settings;
  else if (auto found = module_settings.find("updater"); found != module_settings.end()) settings_value = *found;
  Result<UpdateSettings> settings = read_update_settings(settings_value);
  if (!settings) fail_startup(settings.error());
  const windowshell::TargetPlatform& platform = windowshell::target_platform();
  const context::PackageIdentity& identity = app.context().packageIdentity;
  state.facts = {std::move(settings->endpoints), std::move(settings->pubkey), identity.version,
                 {platform.update_os, platform.arch, platform.update_bundle_type}};
  state.client = std::make_unique<HttpClient>(HttpClient::Options{
      std::string(identity.packageName) + "-updater/" + identity.version.to_string(), state.options.extra_ca_file});
}

void check(const std::shared_ptr<UpdaterState>& state, Invocation invocation) {
  Result<CheckOptions> options = read_check_options(windowshell::Args(invocation));
  if (!options) return invocation.call.reject_text(options.error());
  if (!state->client) return invocation.call.reject_text("the updater module has not started");
  std::shared_ptr<windowshell::Webview> webview = invocation.webview;
  if (!webview) return invocation.call.reject_text("the calling page has no web view of the shell");
  App* app = invocation.app;
  // Each answer comes on the client's thread and goes on as a task of the runtime.
  Fetch fetch = [state, app](HttpRequest request, ReplyHandler handler) {
    state->client->get(std::move(request), {.on_piece = {}, .on_done = [app, handler](Result<HttpReply> reply) {
                                               app->spawn_task([handler, reply] { handler(reply); });
                                             }});
  };
  KeepPending keep = [webview](std::shared_ptr<PendingUpdate> pending) {
    return webview->resources().insert(std::move(pending));
  };
  auto call = std::make_shared<windowshell::CallHandle>(std::move(invocation.call));
  run_update_check(state->facts, std::move(*options), running_bundle_path(), std::move(fetch), std::move(keep),
                   [call](Result<nlohmann::ordered_json> answer) {
                     if (!answer) return call->reject_text(answer.error());
                     call->resolve_ordered(std::move(*answer));
                   });
}

}  // namespace

windowshell::Module make_updater_module(UpdaterOptions options) {
  auto state = std::make_shared<UpdaterState>();
  state->options = std::move(options);
  windowshell::Module module;
  module.name = "updater";
  module.start = [state](App& app) { start(*state, app); };
  module.commands["check"] = {windowshell::RunOn::Task,
                              [state](Invocation invocation) { check(state, std::move(invocation)); }};
  return module;
}

}  // namespace appshell::shell
