/*
 * Builds the "updater" module, whose commands all share one UpdaterState that start fills from the
 * settings, the package identity and the target platform. "check" asks the state's HTTP client for
 * a release and keeps any found update in the calling web view's resource table.
 * "download_and_install" and "download" find that update by id, stream its archive, and verify it
 * against the settings' public key; the first then installs it and the second keeps the bytes as
 * another resource. "install" takes both resources back and installs them. Network answers arrive
 * on the client's thread and carry on as new runtime tasks.
 */
#include "shell/modules/updater.h"

#include <filesystem>
#include <memory>
#include <span>
#include <vector>
#include <system_error>
#include <utility>

#include "base/fail_startup.h"
#include "shell/modules/http_client.h"
#include "shell/modules/update_authorised_swap.h"
#include "shell/modules/update_check.h"
#include "shell/modules/update_download.h"
#include "shell/modules/update_install.h"
#include "shell/modules/update_settings.h"
#include "shell/modules/update_signature.h"
#include "windowshell/app.h"
#include "windowshell/bridge/channel.h"
#include "windowshell/command_args.h"
#include "windowshell/target_platform.h"
#include "windowshell/window.h"

namespace appshell::shell {
namespace {

using windowshell::App;
using windowshell::Invocation;

// Held through one shared_ptr that every command lambda captures, so it lives as long as the
// module. Only start writes it; the commands read it.
struct UpdaterState {
  UpdaterOptions options;
  UpdaterFacts facts;
  // Null until start has run; check and download reject the call while it is null.
  std::unique_ptr<HttpClient> client;
  // Taken at start: once an install has swapped the bundle, the running executable's
  // path names the removed old one.
  std::optional<std::filesystem::path> bundle_path;
  // Passed into the argument list of the authorised swap.
  std::filesystem::path program_folder;
};

// The running executable's bundle by the target platform's rule.
std::optional<std::filesystem::path> running_bundle_path() {
  // read_symlink reports failure through `error` instead of throwing, so a missing link leaves the
  // bundle path empty rather than ending start.
  std::error_code error;
  std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  return windowshell::installed_bundle_path(executable, windowshell::target_platform());
}

// The settings come from the test option when it is set, else from the moduleSettings "updater"
// entry, else JSON null. read_update_settings judges whichever of these is used.
void start(UpdaterState& state, App& app) {
  const auto& module_settings = app.context().config.moduleSettings;
  nlohmann::ordered_json settings_value = nullptr;
  if (state.options.settings) settings_value = *state.options.settings;
  else if (auto found = module_settings.find("updater"); found != module_settings.end()) settings_value = *found;
  Result<UpdateSettings> settings = read_update_settings(settings_value);
  // A settings error goes to fail_startup before any field of the settings is touched.
  if (!settings) fail_startup(settings.error());
  const windowshell::TargetPlatform& platform = windowshell::target_platform();
  const context::PackageIdentity& identity = app.context().packageIdentity;
  // The endpoints and key are moved out of the settings. The current version and the platform's
  // os, arch and bundle type go with them into the facts that every check uses.
  state.facts = {std::move(settings->endpoints), std::move(settings->pubkey), identity.version,
                 {platform.update_os, platform.arch, platform.update_bundle_type}};
  state.bundle_path = running_bundle_path();
  state.program_folder = running_program_folder();
  // The user agent is the package name, "-updater/" and the version, e.g. "app-updater/1.2.0". The
  // extra CA file can only come from the options.
  state.client = std::make_unique<HttpClient>(HttpClient::Options{
      std::string(identity.packageName) + "-updater/" + identity.version.to_string(), state.options.extra_ca_file});
}

// Checks the arguments, the started client and the calling web view before any request is made.
// The call resolves with the JSON that run_update_check produces, or rejects with its error text.
void check(const std::shared_ptr<UpdaterState>& state, Invocation invocation) {
  Result<CheckOptions> options = read_check_options(windowshell::Args(invocation));
  if (!options) return invocation.call.reject_text(options.error());
  if (!state->client) return invocation.call.reject_text("the updater module has not started");
  std::shared_ptr<windowshell::Webview> webview = invocation.webview;
  if (!webview) return invocation.call.reject_text("the calling page has no web view of the shell");
  // The raw App pointer goes into callbacks that run after this function returns, so the App must
  // outlive every request in flight.
  App* app = invocation.app;
  // Each answer comes on the client's thread and goes on as a task of the runtime.
  Fetch fetch = [state, app](HttpRequest request, ReplyHandler handler) {
    // No per-piece handler: the check only needs the whole reply.
    state->client->get(std::move(request), {.on_piece = {}, .on_done = [app, handler](Result<HttpReply> reply) {
                                               app->spawn_task([handler, reply] { handler(reply); });
                                             }});
  };
  // The found update is stored in the web view's resource table, which is where download later
  // looks it up by `rid`.
  KeepPending keep = [webview](std::shared_ptr<PendingUpdate> pending) {
    return webview->resources().insert(std::move(pending));
  };
  // The call handle is moved into a shared_ptr so the callbacks, copied across threads, settle one
  // handle. invocation.call is empty after this line.
  auto call = std::make_shared<windowshell::CallHandle>(std::move(invocation.call));
  run_update_check(state->facts, std::move(*options), state->bundle_path, std::move(fetch), std::move(keep),
                   [call](Result<nlohmann::ordered_json> answer) {
                     if (!answer) return call->reject_text(answer.error());
                     call->resolve_ordered(std::move(*answer));
                   });
}

// Install serves "download_and_install"; Keep serves "download".
enum class AfterDownload { Install, Keep };

// The install's steps, with the authoriser started on the main thread while the task
// waits for it.
InstallSteps install_steps(const UpdaterState& state, App* app) {
  // Everything comes from system_install_steps except authorised_swap, which is replaced here.
  InstallSteps steps = system_install_steps();
  steps.authorised_swap = [app, authoriser = state.options.authoriser, folder = state.program_folder](
                              const std::filesystem::path& new_bundle, const std::filesystem::path& bundle) {
    windowshell::TargetPlatform platform = windowshell::target_platform();
    // An authoriser from the options replaces the platform's own; an empty string keeps the
    // platform's.
    if (!authoriser.empty()) platform.authoriser = authoriser;
    const std::vector<std::string> argv = authorised_swap_argv(platform, folder, new_bundle, bundle);
    return run_authorised_swap(argv, [app](const std::vector<std::string>& command) {
      // start_program runs on the main thread while this task blocks for its result. That wait is
      // what keeps the by-reference capture of `command` valid.
      return app->run_on_main([&command] { return start_program(command); });
    });
  };
  return steps;
}

Result<void> install(const UpdaterState& state, App* app, const PendingUpdate& update,
                     std::span<const std::uint8_t> archive) {
  // The archive replaces the bundle at the PendingUpdate's bundle_path, the path the check
  // recorded.
  return install_update(archive, update.bundle_path, install_steps(state, app));
}

// "download_and_install" and "download": the archive of the PendingUpdate `rid` with
// progress on `onEvent`, verified, then installed or kept.
void download(const std::shared_ptr<UpdaterState>& state, Invocation invocation, AfterDownload after) {
  // Each check in turn (rid, onEvent, options, client, web view, the stored update, the request,
  // the channel) rejects the call with its own text before any byte is fetched.
  const windowshell::Args args(invocation);
  Result<windowshell::ResourceId> rid = args.integer<windowshell::ResourceId>("rid");
  if (!rid) return invocation.call.reject_text(rid.error());
  const nlohmann::json* on_event = args.find("onEvent");
  if (on_event == nullptr) return invocation.call.reject_text(args.missing("onEvent").message);
  Result<DownloadOptions> options = read_download_options(args);
  if (!options) return invocation.call.reject_text(options.error());
  if (!state->client) return invocation.call.reject_text("the updater module has not started");
  std::shared_ptr<windowshell::Webview> webview = invocation.webview;
  if (!webview) return invocation.call.reject_text("the calling page has no web view of the shell");
  Result<std::shared_ptr<PendingUpdate>> found = webview->resources().get<PendingUpdate>(*rid);
  if (!found) return invocation.call.reject_text(found.error());
  // A copy: the kept PendingUpdate stays as the check left it.
  auto update = std::make_shared<const PendingUpdate>(**found);
  Result<HttpRequest> request = archive_request(*update, *options);
  if (!request) return invocation.call.reject_text(request.error());
  Result<std::shared_ptr<windowshell::Channel>> channel = windowshell::Channel::from_arg(invocation, *on_event);
  if (!channel) return invocation.call.reject_text(args.invalid("onEvent", channel.error()).message);

  App* app = invocation.app;
  auto call = std::make_shared<windowshell::CallHandle>(std::move(invocation.call));
  // Unlike check's fetch, the handlers go through unchanged, so download_archive sees each piece
  // and can report progress.
  StreamFetch fetch = [state](HttpRequest archive_request, HttpHandlers handlers) {
    state->client->get(std::move(archive_request), std::move(handlers));
  };
  // A failed send is ignored: lost progress events do not stop the download.
  SendEvent send = [channel = *channel](nlohmann::ordered_json event) { (void)channel->send_ordered(std::move(event)); };
  // The body ends on the client's thread; the check and the install go on as a task.
  auto downloaded = [state, app, webview, update, after, call](Result<std::vector<std::uint8_t>> body) {
    if (!body) return call->reject_text(body.error());
    // The bytes are held in a shared_ptr, so Keep can put this same object into the resource
    // table.
    auto archive = std::make_shared<DownloadedArchive>();
    archive->bytes = std::move(*body);
    app->spawn_task([state, app, webview, update, after, call, archive] {
      // Verification comes before both branches, so nothing unverified is kept or installed by
      // this path.
      if (Result<void> verified = verify_update_signature(archive->bytes, update->signature, state->facts.pubkey);
          !verified) {
        return call->reject_text(verified.error());
      }
      // Resolves with the id of the stored archive, which "install" later takes as `bytesRid`.
      if (after == AfterDownload::Keep) return call->resolve(webview->resources().insert(archive));
      if (Result<void> installed = install(*state, app, *update, archive->bytes); !installed) {
        return call->reject_text(installed.error());
      }
      call->resolve(nullptr);
    });
  };
  download_archive(std::move(*request), fetch, std::move(send), std::move(downloaded));
}

// "install": the archive kept by "download" for the PendingUpdate `updateRid`.
void install_downloaded(const std::shared_ptr<UpdaterState>& state, Invocation invocation) {
  // Runs within its own task and starts no new one. Both ids must name live resources of the
  // calling web view.
  const windowshell::Args args(invocation);
  Result<windowshell::ResourceId> update_rid = args.integer<windowshell::ResourceId>("updateRid");
  if (!update_rid) return invocation.call.reject_text(update_rid.error());
  Result<windowshell::ResourceId> bytes_rid = args.integer<windowshell::ResourceId>("bytesRid");
  if (!bytes_rid) return invocation.call.reject_text(bytes_rid.error());
  std::shared_ptr<windowshell::Webview> webview = invocation.webview;
  if (!webview) return invocation.call.reject_text("the calling page has no web view of the shell");
  Result<std::shared_ptr<PendingUpdate>> update = webview->resources().get<PendingUpdate>(*update_rid);
  if (!update) return invocation.call.reject_text(update.error());
  Result<std::shared_ptr<DownloadedArchive>> archive = webview->resources().get<DownloadedArchive>(*bytes_rid);
  if (!archive) return invocation.call.reject_text(archive.error());
  // As in download, the install works on a copy of the stored update.
  const PendingUpdate copy = **update;
  if (Result<void> installed = install(*state, invocation.app, copy, (*archive)->bytes); !installed) {
    return invocation.call.reject_text(installed.error());
  }
  invocation.call.resolve(nullptr);
}

}  // namespace

// All four commands run as tasks, and each captures the same state.
windowshell::Module make_updater_module(UpdaterOptions options) {
  auto state = std::make_shared<UpdaterState>();
  state->options = std::move(options);
  windowshell::Module module;
  module.name = "updater";
  module.start = [state](App& app) { start(*state, app); };
  module.commands["check"] = {windowshell::RunOn::Task,
                              [state](Invocation invocation) { check(state, std::move(invocation)); }};
  module.commands["download_and_install"] = {windowshell::RunOn::Task, [state](Invocation invocation) {
                                               download(state, std::move(invocation), AfterDownload::Install);
                                             }};
  module.commands["download"] = {windowshell::RunOn::Task, [state](Invocation invocation) {
                                   download(state, std::move(invocation), AfterDownload::Keep);
                                 }};
  module.commands["install"] = {windowshell::RunOn::Task,
                                [state](Invocation invocation) { install_downloaded(state, std::move(invocation)); }};
  return module;
}

}  // namespace appshell::shell
