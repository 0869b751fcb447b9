/*
 * Streams an update archive into memory and builds the messages and request that go with it.
 * download_archive gives the fetch two handlers that share one ArchiveDownload. For each body
 * piece, piece checks the status. On the first piece it also checks Content-Length, reserves the
 * buffer and sends "Started". It then sends "Progress" and appends the bytes. finish turns a
 * recorded refusal, the size limit, the client's result or the final status into one call of done.
 * read_download_options and archive_request build the request, and the event builders and status
 * texts are also used by callers.
 */
#include "shell/modules/update_download.h"

#include <sys/mman.h>

#include <charconv>
#include <memory>
#include <utility>

#include "base/ascii.h"
#include "shell/modules/update_check.h"

namespace appshell::shell {
namespace {

using Json = nlohmann::ordered_json;

// Maps a status to its standard reason phrase. A code that is not listed, such as 299, gives an
// empty view, which status_text reads as no phrase.
std::string_view reason_phrase(long status) {
  switch (status) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 102: return "Processing";
    case 103: return "Early Hints";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "Non-Authoritative Information";
    case 204: return "No Content";
    case 205: return "Reset Content";
    case 206: return "Partial Content";
    case 207: return "Multi-Status";
    case 208: return "Already Reported";
    case 226: return "IM Used";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 305: return "Use Proxy";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 418: return "I'm a teapot";
    case 421: return "Misdirected Request";
    case 422: return "Unprocessable Entity";
    case 423: return "Locked";
    case 424: return "Failed Dependency";
    case 425: return "Too Early";
    case 426: return "Upgrade Required";
    case 428: return "Precondition Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 451: return "Unavailable For Legal Reasons";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    case 506: return "Variant Also Negotiates";
    case 507: return "Insufficient Storage";
    case 508: return "Loop Detected";
    case 510: return "Not Extended";
    case 511: return "Network Authentication Required";
    default: return {};
  }
}

// Only 200 to 299 inclusive counts as success, so any 1xx, 3xx, 4xx or 5xx status that reaches
// piece or finish fails the download.
bool success(long status) { return status >= 200 && status <= 299; }

// Asks for huge pages for a large buffer: its first touch then costs one fault per
// 2 MiB instead of one per 4 KiB, which for an archive of tens of megabytes is most of
// the download's time. A refusal only leaves the small pages.
void advise_huge_pages(std::uint8_t* data, std::size_t size) {
  constexpr std::uintptr_t kPage = 4096;
  // madvise needs a page-aligned start, so the range is shrunk to the whole pages inside the
  // buffer. For data at 0x10000010 and 10000 bytes, start rounds up to 0x10001000 and end rounds
  // down to 0x10002000, so one page is advised.
  const auto start = (reinterpret_cast<std::uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kPage - 1);
  // A buffer holding no whole aligned page asks for nothing. The result is ignored because a
  // refusal only costs speed.
  if (end > start) (void)::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

// One download: the archive buffer and what has been sent so far. The client calls
// on_piece and on_done on its one thread, in order.
struct ArchiveDownload {
  // Receives each progress message, sent from piece and finish.
  SendEvent send;
  // Each path through finish calls it once, with either the failure or the whole archive.
  std::function<void(Result<std::vector<std::uint8_t>>)> done;
  std::vector<std::uint8_t> archive;
  // Set by the first 2xx piece, so the length check, the reservation and "Started" happen only
  // once.
  bool started = false;
  // The non-2xx status of a piece. finish reports it before any other reason.
  std::optional<long> refused_status;
  // Set when the announced length, or the bytes received so far, would exceed kMaxArchiveBytes.
  bool too_large = false;

  // Returns false only after recording why in refused_status or too_large, so that finish can
  // report the reason.
  bool piece(const HttpHead& head, std::string_view data) {
    // The status is checked on every piece, not only the first, so no byte of a non-2xx body
    // enters the buffer.
    if (!success(head.status)) {
      refused_status = head.status;
      return false;
    }
    if (!started) {
      started = true;
      // An absent or malformed length gives nullopt. Nothing is then reserved, the limit is
      // enforced only per piece below, and "Started" carries a null length.
      const std::optional<std::uint64_t> length = read_content_length(head.headers);
      if (length && *length > kMaxArchiveBytes) {
        too_large = true;
        return false;
      }
      // Reserved once from the announced length, so the pieces are never moved again.
      if (length) {
        archive.reserve(static_cast<std::size_t>(*length));
        advise_huge_pages(archive.data(), archive.capacity());
      }
      send(started_event(length));
    }
    // Written as a subtraction so the check cannot overflow. archive.size() never exceeds
    // kMaxArchiveBytes because every accepted piece passes this test. For example, with 10 bytes
    // of room left, a 20-byte piece is refused.
    if (data.size() > kMaxArchiveBytes - archive.size()) {
      too_large = true;
      return false;
    }
    // "Progress" carries only this piece's length, so the receiver must add the lengths up itself.
    // It is sent before the bytes are appended.
    send(progress_event(data.size()));
    archive.insert(archive.end(), reinterpret_cast<const std::uint8_t*>(data.data()),
                   reinterpret_cast<const std::uint8_t*>(data.data()) + data.size());
    return true;
  }

  void finish(Result<HttpReply> reply) {
    // Reasons recorded by piece are checked before the reply, so they reach done instead of the
    // reply's own outcome.
    if (refused_status) return done(Error{download_status_failure(*refused_status)});
    if (too_large) return done(Error{archive_too_large_text()});
    if (!reply) return done(Error{reply.error()});
    // A reply with an empty body never went through piece, so its status is checked here as well.
    // A 404 with no body fails this way.
    if (!success(reply->head.status)) return done(Error{download_status_failure(reply->head.status)});
    send(finished_event());
    // Moves the buffer out; nothing here reads it afterwards.
    done(std::move(archive));
  }
};

}  // namespace

// Headers are read only when the command names them. An absent key leaves options.headers empty,
// so archive_request falls back to the check's headers. A bad headers or timeout value fails the
// whole read with that reader's message.
Result<DownloadOptions> read_download_options(const windowshell::Args& args) {
  DownloadOptions options;
  if (args.find("headers") != nullptr) {
    Result<HeaderList> headers = read_header_pairs(args, RepeatedHeader::Adds);
    if (!headers) return Error{headers.error()};
    options.headers = std::move(*headers);
  }
  Result<std::optional<std::chrono::milliseconds>> timeout = read_timeout(args);
  if (!timeout) return Error{timeout.error()};
  options.timeout = *timeout;
  return options;
}

Result<HttpRequest> archive_request(const PendingUpdate& pending, const DownloadOptions& options) {
  // When the command gives headers, its list replaces the check's list as a whole; the two are not
  // merged.
  Result<HeaderList> headers = request_headers(options.headers ? *options.headers : pending.headers,
                                               "application/octet-stream");
  if (!headers) return Error{headers.error()};
  return HttpRequest{.url = pending.download_url,
                     .headers = std::move(*headers),
                     .timeout = options.timeout ? options.timeout : pending.timeout,
                     .proxy = pending.proxy,
                     .max_body = {}};
}

std::optional<std::uint64_t> read_content_length(const HeaderList& headers) {
  // Names are compared without case, and only the first Content-Length counts; later duplicates
  // are never looked at.
  for (const auto& [name, value] : headers) {
    if (!ascii::equals_ignoring_case(name, "Content-Length")) continue;
    std::string_view digits = value;
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    // The digit loop rejects "-5", "0x10" or "12 " before from_chars runs. from_chars then rejects
    // overflow: "+1048576" gives 1048576, while a 20-digit value above 2^64−1 gives nullopt.
    for (char c : digits)
      if (c < '0' || c > '9') return std::nullopt;
    std::uint64_t length = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), length);
    if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return length;
  }
  return std::nullopt;
}

std::string status_text(long status) {
  // For example, 404 gives "404 Not Found", and 299 has no phrase and stays "299".
  std::string text = std::to_string(status);
  if (const std::string_view reason = reason_phrase(status); !reason.empty()) {
    text += ' ';
    text += reason;
  }
  return text;
}

std::string download_status_failure(long status) {
  // The backquotes are part of the returned text.
  return "`Download request failed with status: " + status_text(status) + "`";
}

Json started_event(std::optional<std::uint64_t> content_length) {
  // ordered_json keeps insertion order, so "event" is written before "data".
  Json event = Json::object();
  event["event"] = "Started";
  event["data"] = Json::object();
  // A missing length is sent as JSON null rather than left out, so "contentLength" is always
  // present.
  event["data"]["contentLength"] = content_length ? Json(*content_length) : Json(nullptr);
  return event;
}

Json progress_event(std::size_t chunk_length) {
  Json event = Json::object();
  event["event"] = "Progress";
  event["data"] = Json::object();
  event["data"]["chunkLength"] = chunk_length;
  return event;
}

Json finished_event() {
  Json event = Json::object();
  event["event"] = "Finished";
  return event;
}

std::string archive_too_large_text() {
  // With kMaxArchiveBytes at 2^30, the text ends "larger than 1073741824 bytes".
  return "the update archive is larger than " + std::to_string(kMaxArchiveBytes) + " bytes";
}

void download_archive(HttpRequest request, const StreamFetch& fetch, SendEvent send,
                      std::function<void(Result<std::vector<std::uint8_t>>)> done) {
  // Both handlers own the shared state, so it lives until the fetch drops them, even after this
  // function has returned.
  auto download = std::make_shared<ArchiveDownload>();
  download->send = std::move(send);
  download->done = std::move(done);
  // The outcome arrives only through done, never as a return value.
  fetch(std::move(request),
        {.on_piece = [download](const HttpHead& head, std::string_view piece) { return download->piece(head, piece); },
         .on_done = [download](Result<HttpReply> reply) { download->finish(std::move(reply)); }});
}

}  // namespace appshell::shell
