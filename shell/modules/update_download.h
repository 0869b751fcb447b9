#pragma once
// "download_and_install" and "download" of the updater: their options, the request,
// the progress messages, and the archive collected in memory from the body pieces.
// The network is reached through a StreamFetch, so that the download runs anywhere
// (the module hands it the HTTP client).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/http_response.h"
#include "base/result.h"
#include "shell/modules/http_client.h"
#include "shell/modules/pending_update.h"
#include "windowshell/command_args.h"
#include "windowshell/resource_table.h"

namespace appshell::shell {

struct DownloadOptions {
  std::optional<HeaderList> headers;  // given: they replace the check's; a name given again adds a header
  std::optional<std::chrono::milliseconds> timeout;
};

// `headers` and `timeout` of the command (the Args texts when one is of the wrong kind).
Result<DownloadOptions> read_download_options(const windowshell::Args& args);

// The archive request for `pending` with the command's options: the check's headers
// unless the command gave its own, each checked as the check does, Accept
// "application/octet-stream" unless given; the command's time limit or the check's;
// the check's proxy.
Result<HttpRequest> archive_request(const PendingUpdate& pending, const DownloadOptions& options);

// The Content-Length of a response: decimal digits with an optional leading "+" that
// fit 64 bits; none when absent or not such a number.
std::optional<std::uint64_t> read_content_length(const HeaderList& headers);

// "404 Not Found": the three-digit code and the standard reason phrase (the code alone
// when the status has none).
std::string status_text(long status);
// "`Download request failed with status: 404 Not Found`".
std::string download_status_failure(long status);

// The progress messages, `event` first.
nlohmann::ordered_json started_event(std::optional<std::uint64_t> content_length);
nlohmann::ordered_json progress_event(std::size_t chunk_length);
nlohmann::ordered_json finished_event();

// The largest archive held in memory, and so the most that a Content-Length reserves.
inline constexpr std::size_t kMaxArchiveBytes = std::size_t{1} << 30;
std::string archive_too_large_text();

// The verified archive that "download" keeps for a later "install".
struct DownloadedArchive : windowshell::Resource {
  std::vector<std::uint8_t> bytes;
};

using StreamFetch = std::function<void(HttpRequest request, HttpHandlers handlers)>;
// Sends one progress message; its outcome does not matter.
using SendEvent = std::function<void(nlohmann::ordered_json event)>;

// Fetches the archive of `request`, sending "Started", "Progress" for every piece and
// "Finished"; `done` gets the whole body, or the failure (a status outside 2xx, the
// client's message, an archive larger than kMaxArchiveBytes). `done` runs once, on the
// fetch's thread.
void download_archive(HttpRequest request, const StreamFetch& fetch, SendEvent send,
                      std::function<void(Result<std::vector<std::uint8_t>>)> done);

}  // namespace appshell::shell
