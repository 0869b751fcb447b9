// The download of an update archive: its request, the Content-Length, the status
// text, the progress messages and the archive collected from scripted pieces.
#include "shell/modules/update_download.h"

#include <gtest/gtest.h>

namespace appshell::shell {
namespace {

using Json = nlohmann::ordered_json;

TEST(ReadContentLength, DigitsWithAnOptionalPlusThatFit64Bits) {
  // Per the rows, decimal digits with at most one leading "+" are accepted up to
  // 18446744073709551615. Overflow, empty text, a lone or doubled sign, "-", spaces, hex and
  // non-ASCII bytes are refused.
  const std::vector<std::pair<std::string, std::optional<std::uint64_t>>> cases = {
      {"16384", 16384},
      {"+7", 7},
      {"0", 0},
      {"18446744073709551615", 18446744073709551615ull},
      {"18446744073709551616", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-1", std::nullopt},
      {"++1", std::nullopt},
      {"1 2", std::nullopt},
      {"0x10", std::nullopt},
      {"12\xC3\xA9", std::nullopt},
  };
  // Each value is given under a lowercase content-length header.
  for (const auto& [value, expected] : cases)
    EXPECT_EQ(read_content_length({{"content-length", value}}), expected) << value;
  // Without the header there is no length.
  EXPECT_EQ(read_content_length({{"Content-Type", "x"}}), std::nullopt);
  // The header name is matched ignoring case, and other headers are skipped.
  EXPECT_EQ(read_content_length({{"Content-Type", "x"}, {"CONTENT-LENGTH", "9"}}), 9u);
}

TEST(DownloadStatusFailure, NamesTheCodeAndItsReasonPhrase) {
  // The failure text is wrapped in backticks and contains status_text.
  EXPECT_EQ(download_status_failure(404), "`Download request failed with status: 404 Not Found`");
  EXPECT_EQ(status_text(500), "500 Internal Server Error");
  EXPECT_EQ(status_text(403), "403 Forbidden");
  EXPECT_EQ(status_text(304), "304 Not Modified");
  // A code without a known reason phrase gives its digits alone.
  EXPECT_EQ(status_text(599), "599");
}

// Dumps are compact with "event" before "data". Finished carries no data, and a missing length
// becomes null.
TEST(ProgressEvents, AreCompactWithEventFirst) {
  EXPECT_EQ(progress_event(16384).dump(), R"({"event":"Progress","data":{"chunkLength":16384}})");
  EXPECT_EQ(started_event(42).dump(), R"({"event":"Started","data":{"contentLength":42}})");
  EXPECT_EQ(started_event(std::nullopt).dump(), R"({"event":"Started","data":{"contentLength":null}})");
  EXPECT_EQ(finished_event().dump(), R"({"event":"Finished"})");
}

// Fills the fields a check would leave, with URL, timeout 900 and proxy, so only the headers vary.
PendingUpdate pending_with(HeaderList headers) {
  PendingUpdate pending;
  pending.download_url = "https://host/app.tar.gz";
  pending.headers = std::move(headers);
  pending.timeout = std::chrono::milliseconds(900);
  pending.proxy = "http://proxy:3128/";
  return pending;
}

// The page's headers argument: an array of [name, value] arrays.
nlohmann::json pairs(const HeaderList& headers) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& [name, value] : headers) out.push_back(nlohmann::json::array({name, value}));
  return out;
}

// Reads options as the "download_and_install" command does and passes option errors through
// unchanged before building the request.
Result<HttpRequest> request_for(const PendingUpdate& pending, nlohmann::json args) {
  const windowshell::Args reader(args, "download_and_install");
  Result<DownloadOptions> options = read_download_options(reader);
  if (!options) return Error{options.error()};
  return archive_request(pending, *options);
}

TEST(ArchiveRequest, TheCommandsHeadersAndLimitReplaceTheChecksAndTheProxyStays) {
  const PendingUpdate pending = pending_with({{"X-Check", "c"}});
  Result<HttpRequest> reused = request_for(pending, nlohmann::json::object());
  ASSERT_TRUE(reused.ok()) << reused.error();
  EXPECT_EQ(reused->url, "https://host/app.tar.gz");
  // Without a headers argument, the check's headers are reused and Accept:
  // application/octet-stream is appended.
  EXPECT_EQ(reused->headers, (HeaderList{{"X-Check", "c"}, {"Accept", "application/octet-stream"}}));
  EXPECT_EQ(reused->timeout, std::chrono::milliseconds(900));
  EXPECT_EQ(reused->proxy, "http://proxy:3128/");

  // Not merged with the check's; a name given again adds a header; the page's Accept wins.
  Result<HttpRequest> own = request_for(
      pending, {{"headers", pairs({{"X-A", "1"}, {"x-a", "2"}, {"accept", "application/x-gzip"}})}, {"timeout", 50}});
  ASSERT_TRUE(own.ok()) << own.error();
  // Unlike the check's merge, the page's list is used as given, with both X-A spellings kept and
  // its accept suppressing the default.
  EXPECT_EQ(own->headers, (HeaderList{{"X-A", "1"}, {"x-a", "2"}, {"accept", "application/x-gzip"}}));
  EXPECT_EQ(own->timeout, std::chrono::milliseconds(50));
  // The timeout comes from the command while the proxy stays the one kept from the check.
  EXPECT_EQ(own->proxy, "http://proxy:3128/");

  // An empty list given replaces the check's too.
  Result<HttpRequest> none = request_for(pending, {{"headers", nlohmann::json::array()}});
  ASSERT_TRUE(none.ok());
  // Only the default Accept is left, since the empty list also replaces the check's X-Check.
  EXPECT_EQ(none->headers, (HeaderList{{"Accept", "application/octet-stream"}}));
}

// Header errors give the bare texts; argument shape errors name the argument and the command.
TEST(ArchiveRequest, BadHeadersAndArgumentsGiveTheirTexts) {
  const PendingUpdate pending = pending_with({});
  EXPECT_EQ(request_for(pending, {{"headers", pairs({{"Bad Name", "v"}})}}).error(), "invalid HTTP header name");
  EXPECT_EQ(request_for(pending, {{"headers", pairs({{"X", "a\nb"}})}}).error(), "failed to parse header value");
  EXPECT_EQ(request_for(pending, {{"headers", "X: y"}}).error(),
            "invalid argument `headers` of command `download_and_install`: expected an array of [name, value] text "
            "pairs");
  EXPECT_EQ(request_for(pending, {{"timeout", -1}}).error(),
            "invalid argument `timeout` of command `download_and_install`: expected a non-negative integer of "
            "milliseconds");
}

// A scripted response: status, headers, the body's pieces, and a failure after them.
struct Scripted {
  // A scripted response: status, headers, the body's pieces and a failure after them. A non-empty
  // failure ends the stream with that error after all pieces.
  long status = 200;
  HeaderList headers;
  std::vector<std::string> pieces;
  std::string failure;
};

// Collects events as dumped text, the final result, and the number of pieces on_piece accepted.
struct DownloadRun {
  std::vector<std::string> events;
  std::optional<Result<std::vector<std::uint8_t>>> result;
  std::size_t pieces_taken = 0;
};

DownloadRun run_download(const Scripted& scripted) {
  DownloadRun run;
  // Hands each piece with the head to on_piece in order. false stops the stream with an Error;
  // otherwise the scripted failure or a reply with an empty body ends it.
  StreamFetch fetch = [&](HttpRequest, HttpHandlers handlers) {
    const HttpHead head{scripted.status, scripted.headers};
    for (const std::string& piece : scripted.pieces) {
      if (!handlers.on_piece(head, piece)) return handlers.on_done(Error{"the reader ended the request"});
      ++run.pieces_taken;
    }
    if (!scripted.failure.empty()) return handlers.on_done(Error{scripted.failure});
    handlers.on_done(HttpReply{head, {}});
  };
  // An empty PendingUpdate is passed, since the scripted fetch ignores the request.
  download_archive({}, fetch, [&](Json event) { run.events.push_back(event.dump()); },
                   [&](Result<std::vector<std::uint8_t>> result) { run.result = std::move(result); });
  return run;
}

TEST(DownloadArchive, StartedBeforeTheFirstProgressOnePerPieceThenFinished) {
  // "+7" is read as 7. Started comes before the first Progress, there is one Progress per piece
  // with its byte count, and the result is the pieces joined.
  const DownloadRun run = run_download({200, {{"Content-Length", "+7"}}, {"abc", "defg"}, ""});
  EXPECT_EQ(run.events, (std::vector<std::string>{R"({"event":"Started","data":{"contentLength":7}})",
                                                  R"({"event":"Progress","data":{"chunkLength":3}})",
                                                  R"({"event":"Progress","data":{"chunkLength":4}})",
                                                  R"({"event":"Finished"})"}));
  ASSERT_TRUE(run.result && run.result->ok());
  EXPECT_EQ(std::string((*run.result)->begin(), (*run.result)->end()), "abcdefg");

  // With no Content-Length, Started reports null.
  const DownloadRun chunked = run_download({200, {}, {"x"}, ""});
  EXPECT_EQ(chunked.events.front(), R"({"event":"Started","data":{"contentLength":null}})");

  // With no pieces there is no Started and no Progress, only Finished, and the result is empty.
  const DownloadRun empty = run_download({200, {{"Content-Length", "0"}}, {}, ""});
  EXPECT_EQ(empty.events, std::vector<std::string>{R"({"event":"Finished"})"});
  ASSERT_TRUE(empty.result && empty.result->ok());
  EXPECT_TRUE((*empty.result)->empty());
}

TEST(DownloadArchive, FailuresEndItWithTheirTexts) {
  // A refused status sends nothing, with or without a body.
  for (const Scripted& refused : {Scripted{404, {}, {"missing"}, ""}, Scripted{404, {}, {}, ""}}) {
    // A 404 sends no events whether or not a body piece arrives, and the result is the status
    // failure text.
    const DownloadRun run = run_download(refused);
    EXPECT_TRUE(run.events.empty());
    ASSERT_TRUE(run.result && !run.result->ok());
    EXPECT_EQ(run.result->error(), "`Download request failed with status: 404 Not Found`");
  }
  // A failure after one piece: the piece's 2-byte Progress was already sent, no Finished follows,
  // and the error text is passed through.
  const DownloadRun broken = run_download({200, {}, {"ab"}, "Recv failure: Connection reset by peer"});
  ASSERT_TRUE(broken.result && !broken.result->ok());
  EXPECT_EQ(broken.result->error(), "Recv failure: Connection reset by peer");
  EXPECT_EQ(broken.events.back(), R"({"event":"Progress","data":{"chunkLength":2}})");

  // An announced length beyond the bound is refused before anything is reserved.
  const DownloadRun huge = run_download({200, {{"Content-Length", std::to_string(kMaxArchiveBytes + 1)}}, {"a"}, ""});
  // A Content-Length one above kMaxArchiveBytes is refused with no Started, before the piece is
  // taken.
  EXPECT_TRUE(huge.events.empty());
  ASSERT_TRUE(huge.result && !huge.result->ok());
  EXPECT_EQ(huge.result->error(), archive_too_large_text());
}

}  // namespace
}  // namespace appshell::shell
