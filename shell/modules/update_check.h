#pragma once
// "check" of the updater: its options, the request headers, the walk over the
// endpoints, and the answer to the page. The network is reached through a Fetch, so
// that the walk itself runs anywhere (the module hands it the HTTP client).
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/http_response.h"
#include "base/result.h"
#include "base/semver.h"
#include "shell/modules/http_client.h"
#include "shell/modules/pending_update.h"
#include "shell/modules/release_manifest.h"
#include "windowshell/command_args.h"
#include "windowshell/resource_table.h"

namespace appshell::shell {

struct CheckOptions {
  HeaderList headers;  // a name given again (in any case) replaced the earlier value
  std::optional<std::chrono::milliseconds> timeout;
  std::optional<std::string> proxy;
  std::optional<std::string> target;
  bool allow_downgrades = false;
};

// The options from the command's arguments (the Args texts when one is of the wrong
// kind; the URL parser's message for a proxy that is not a URL).
Result<CheckOptions> read_check_options(const windowshell::Args& args);

// The page's [name, value] pairs of `headers` (none given: empty).
enum class RepeatedHeader { Replaces, Adds };
Result<HeaderList> read_header_pairs(const windowshell::Args& args, RepeatedHeader repeated);
// `timeout` in milliseconds (none given: none).
Result<std::optional<std::chrono::milliseconds>> read_timeout(const windowshell::Args& args);
// The given headers, each name and value checked ("invalid HTTP header name", "failed
// to parse header value"), with Accept `default_accept` added unless one is given.
Result<HeaderList> request_headers(const HeaderList& given, std::string_view default_accept);

// The headers of the release request: each name and value checked ("invalid HTTP header
// name", "failed to parse header value"), Accept "application/json" added unless given.
Result<HeaderList> release_request_headers(const HeaderList& given);

// The module's facts, fixed at start.
struct UpdaterFacts {
  std::vector<std::string> endpoints;
  std::string pubkey;
  SemVer current_version;
  PlatformWords words;
};

using ReplyHandler = std::function<void(Result<HttpReply>)>;
using Fetch = std::function<void(HttpRequest request, ReplyHandler handler)>;

struct FoundRelease {
  ReleaseManifest manifest;
  nlohmann::ordered_json json;
};

// The largest manifest body read.
inline constexpr std::size_t kMaxManifestBytes = 8u << 20;

// Asks the endpoints in order for the manifest (see the module's rules): a release,
// none (an endpoint answered 204), or the failure. `done` runs once, where the last
// fetch answered.
void look_up_release(const UpdaterFacts& facts, const std::string& target, HttpRequest base, Fetch fetch,
                     std::function<void(Result<std::optional<FoundRelease>>)> done);

// Puts the PendingUpdate into the calling web view's resource table.
using KeepPending = std::function<windowshell::ResourceId(std::shared_ptr<PendingUpdate>)>;

// The whole check: null when nothing is offered, else the UpdateCheckResult with the
// PendingUpdate kept by `keep`. `bundle_path` is the installed bundle, or none.
void run_update_check(const UpdaterFacts& facts, CheckOptions options,
                      std::optional<std::filesystem::path> bundle_path, Fetch fetch, KeepPending keep,
                      std::function<void(Result<nlohmann::ordered_json>)> done);

}  // namespace appshell::shell
