#pragma once
// The updater's HTTP client: GET requests on libcurl, all driven by one thread of
// the client's own, so that a request waiting on the network holds no task of the
// runtime and any number of requests run at once. HTTPS is verified against the
// system's trust store (and, in tests only, one extra CA file).
//
//   HttpClient client({"velm-app-updater/3.57.3", {}});
//   client.get({.url = "https://...", .headers = {{"Accept", "application/json"}}},
//              {.on_done = [](Result<HttpReply> reply) { ... }});
//
// Failures carry curl's own error text.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/http_response.h"
#include "base/result.h"

namespace appshell::shell {

struct HttpRequest {
  std::string url;
  HeaderList headers;  // sent as given; an Accept here replaces curl's own
  // From the start of the request until its body has been read; none: no limit.
  std::optional<std::chrono::milliseconds> timeout;
  std::optional<std::string> proxy;  // every request through it
  // A collected body larger than this ends the request; none: no bound.
  std::optional<std::size_t> max_body;
};

// The status and headers of the final response (after redirects).
struct HttpHead {
  long status = 0;
  HeaderList headers;
};

struct HttpReply {
  HttpHead head;
  std::string body;  // empty when the pieces went to on_piece
};

struct HttpHandlers {
  // Each piece of the body as it arrives, in order; false ends the request. Without
  // it the body is collected into the reply.
  std::function<bool(const HttpHead& head, std::string_view piece)> on_piece;
  // Once, on the client's thread: keep it short and hand longer work elsewhere.
  std::function<void(Result<HttpReply>)> on_done;
};

class HttpClient {
 public:
  struct Options {
    std::string user_agent;
    std::string extra_ca_file;  // tests only; empty: the system's store alone
  };

  explicit HttpClient(Options options);
  // Ends the requests still running (each with an error) and joins the thread.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Starts the request (any thread); the thread starts with the first request.
  void get(HttpRequest request, HttpHandlers handlers);

  struct Transfer;

 private:
  void run();

  const Options options_;
  // The CA bundle every request trusts: the system's, or a memory file of ours holding
  // the system's bundle and the extra CA; empty: curl's defaults.
  std::string trust_file_;
  int trust_fd_ = -1;
  std::string trust_error_;
  void* multi_ = nullptr;  // CURLM
  std::mutex mutex_;
  std::vector<std::unique_ptr<Transfer>> incoming_;
  bool stopping_ = false;
  std::once_flag started_;
  std::thread thread_;
};

}  // namespace appshell::shell
