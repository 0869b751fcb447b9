#include "shell/modules/http_client.h"

#include <curl/curl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

#include "base/system/syscalls.h"
#include "base/system/thread.h"

namespace appshell::shell {

struct HttpClient::Transfer {
  CURL* easy = nullptr;
  HttpRequest request;
  HttpHandlers handlers;
  HttpHead head;
  std::string body;
  curl_slist* header_lines = nullptr;
  char error[CURL_ERROR_SIZE] = {};
  std::string own_error;  // set by our callbacks; wins over curl's text

  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    curl_slist_free_all(header_lines);
  }
};

namespace {

using Transfer = HttpClient::Transfer;

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string trim(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return {};
  const std::size_t end = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(start, end - start + 1));
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    // A new response (after a redirect or an interim answer): only the last one counts.
    transfer.head.headers.clear();
  } else if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
    transfer.head.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
  }
  return size * count;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::string_view piece(data, size * count);
  if (transfer.handlers.on_piece) {
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &transfer.head.status);
    if (!transfer.handlers.on_piece(transfer.head, piece)) {
      transfer.own_error = "the reader of the response body ended the request";
      return 0;
    }
    return piece.size();
  }
  if (transfer.request.max_body && transfer.body.size() + piece.size() > *transfer.request.max_body) {
    transfer.own_error = "the response body is larger than " + std::to_string(*transfer.request.max_body) + " bytes";
    return 0;
  }
  transfer.body.append(piece);
  return piece.size();
}

std::string read_whole_file(const std::string& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  ok = static_cast<bool>(in);
  return text.str();
}

// Sets the options of one GET; an error text when the request cannot be made.
std::string configure(Transfer& t, const std::string& user_agent, const std::string& trust_file) {
  t.easy = curl_easy_init();
  if (!t.easy) return "the HTTP client could not make a request";
  CURL* e = t.easy;
  curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
  curl_easy_setopt(e, CURLOPT_URL, t.request.url.c_str());
  curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.error);
  curl_easy_setopt(e, CURLOPT_USERAGENT, user_agent.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
  // A redirect never leaves TLS.
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!trust_file.empty()) {
    // One bundle file and no lookup folder: only then does curl keep the parsed store in
    // the multi handle for later connections, instead of parsing the whole bundle again
    // for each new one (tens of milliseconds).
    curl_easy_setopt(e, CURLOPT_CAINFO, trust_file.c_str());
    curl_easy_setopt(e, CURLOPT_CAPATH, nullptr);
  }
  if (t.request.timeout) {
    // curl reads 0 as "no limit"; a limit of 0 ms must end the request at once instead.
    const long long ms = t.request.timeout->count();
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(ms < 1 ? 1 : ms > LONG_MAX ? LONG_MAX : ms));
  }
  if (t.request.proxy) {
    curl_easy_setopt(e, CURLOPT_PROXY, t.request.proxy->c_str());
    curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  }
  for (const auto& [name, value] : t.request.headers) {
    // "Name;" is curl's way to send a header whose value is empty.
    const std::string line = value.empty() ? name + ";" : name + ": " + value;
    curl_slist* grown = curl_slist_append(t.header_lines, line.c_str());
    if (!grown) return "the HTTP client could not add a request header";
    t.header_lines = grown;
  }
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.header_lines);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  return {};
}

void fail(Transfer& t, std::string message) {
  if (t.handlers.on_done) t.handlers.on_done(Error{std::move(message)});
}

void finish(Transfer& t, CURLcode code) {
  if (code != CURLE_OK) {
    std::string message = !t.own_error.empty() ? t.own_error : t.error[0] ? std::string(t.error) : curl_easy_strerror(code);
    return fail(t, std::move(message));
  }
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &t.head.status);
  if (t.handlers.on_done) t.handlers.on_done(HttpReply{std::move(t.head), std::move(t.body)});
}

}  // namespace

HttpClient::HttpClient(Options options) : options_(std::move(options)) {
  global_init();
  multi_ = curl_multi_init();
  // The system's bundle (the folder beside it holds the same certificates).
  std::string system_bundle;
  if (CURL* probe = curl_easy_init()) {
    char* path = nullptr;
    if (curl_easy_getinfo(probe, CURLINFO_CAINFO, &path) == CURLE_OK && path) system_bundle = path;
    curl_easy_cleanup(probe);
  }
  if (options_.extra_ca_file.empty()) {
    trust_file_ = system_bundle;
    return;
  }
  // The system's bundle and the extra CA together in one file of our own, so that both
  // are trusted and the store is still kept between connections. It lives in memory and
  // goes with the process: nothing is left on disk, even when the client is never ended.
  bool ok = false;
  std::string trusted = system_bundle.empty() ? std::string() : read_whole_file(system_bundle, ok);
  std::string extra = read_whole_file(options_.extra_ca_file, ok);
  if (!ok) {
    trust_error_ = "cannot read the extra CA file " + options_.extra_ca_file;
    return;
  }
  trusted += "\n" + extra;
  trust_fd_ = ::memfd_create("appshell-trust", MFD_CLOEXEC);
  if (trust_fd_ < 0 || !write_all(trust_fd_, trusted)) {
    trust_error_ = "cannot hold the trusted certificates for the extra CA file " + options_.extra_ca_file;
    return;
  }
  trust_file_ = "/proc/self/fd/" + std::to_string(trust_fd_);
}

HttpClient::~HttpClient() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
  if (thread_.joinable()) thread_.join();
  if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
  if (trust_fd_ >= 0) ::close(trust_fd_);
}

void HttpClient::get(HttpRequest request, HttpHandlers handlers) {
  auto transfer = std::make_unique<Transfer>();
  transfer->request = std::move(request);
  transfer->handlers = std::move(handlers);
  if (!multi_) return fail(*transfer, "the HTTP client could not start");
  if (!trust_error_.empty()) return fail(*transfer, trust_error_);
  {
    std::lock_guard lock(mutex_);
    incoming_.push_back(std::move(transfer));
  }
  std::call_once(started_, [this] { thread_ = start_thread_or_abort([this] { run(); }); });
  curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void HttpClient::run() {
  CURLM* multi = static_cast<CURLM*>(multi_);
  std::map<CURL*, std::unique_ptr<Transfer>> running;
  for (;;) {
    std::vector<std::unique_ptr<Transfer>> fresh;
    bool stop;
    {
      std::lock_guard lock(mutex_);
      fresh.swap(incoming_);
      stop = stopping_;
    }
    for (auto& transfer : fresh) {
      if (stop) {
        fail(*transfer, "the HTTP client stopped");
        continue;
      }
      if (std::string error = configure(*transfer, options_.user_agent, trust_file_); !error.empty()) {
        fail(*transfer, std::move(error));
        continue;
      }
      if (curl_multi_add_handle(multi, transfer->easy) != CURLM_OK) {
        fail(*transfer, "the HTTP client could not start the request");
        continue;
      }
      CURL* easy = transfer->easy;
      running.emplace(easy, std::move(transfer));
    }
    if (stop) {
      for (auto& [easy, transfer] : running) {
        curl_multi_remove_handle(multi, easy);
        fail(*transfer, "the HTTP client stopped");
      }
      return;
    }
    int still_running = 0;
    curl_multi_perform(multi, &still_running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      auto found = running.find(message->easy_handle);
      if (found == running.end()) continue;
      std::unique_ptr<Transfer> transfer = std::move(found->second);
      running.erase(found);
      const CURLcode code = message->data.result;
      curl_multi_remove_handle(multi, transfer->easy);
      finish(*transfer, code);
    }
    // Wakes for socket activity, a new request or a stop (curl_multi_wakeup), and at
    // curl's own timers.
    curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  }
}

}  // namespace appshell::shell
