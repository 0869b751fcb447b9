// Downloading and verifying a 64 MiB signed update archive as "download_and_install"
// does (the updater's HTTP client, the progress messages written, the archive collected
// in memory, then the minisign check), against the real curl writing the same URL to
// /dev/null followed by the real minisign verifying the same file, in one run (target:
// ratio of the medians <= 1.25). Both against the local HTTPS update host of the
// end-to-end cases (tests/e2e/update_https_server.py --archive), both trusting its CA,
// each iteration runs both, alternately first. The peak resident memory of a download
// is measured too (target: under the archive's size + 32 MiB).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sodium.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/system/spawn.h"
#include "shell/modules/http_client.h"
#include "shell/modules/update_download.h"
#include "shell/modules/update_signature.h"

namespace {

namespace fs = std::filesystem;
using appshell::Result;

constexpr std::size_t kPayloadBytes = 64u << 20;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

double milliseconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// kB of the named line of /proc/self/status.
long status_kib(const char* name) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(name)) return std::stol(line.substr(std::string(name).size()));
  return -1;
}

bool run(const std::vector<std::string>& argv) {
  const auto pid = appshell::spawn_program(argv[0], argv, appshell::SearchPath::Yes);
  if (!pid) return false;
  const auto status = appshell::wait_for_exit(*pid);
  return status && *status == 0;
}

struct Host {
  fs::path work;
  pid_t pid = -1;
  std::string url, ca, pubkey, signature;
  fs::path archive_file;
};

// Starts the update host with its signed archive and reads what it wrote.
bool start_host(Host& host) {
  host.work = fs::temp_directory_path() / ("update_download_bench." + std::to_string(::getpid()));
  fs::create_directories(host.work);
  const auto pid = appshell::spawn_program(
      "python3",
      {"python3", APPSHELL_SOURCE_DIR "/tests/e2e/update_https_server.py", host.work.string(), "--endpoints", "1",
       "--archive", std::to_string(kPayloadBytes)},
      appshell::SearchPath::Yes);
  if (!pid) return false;
  host.pid = *pid;
  const fs::path args = host.work / "probe.args";
  for (int i = 0; i < 600 && !fs::exists(args); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (!fs::exists(args)) return false;
  std::istringstream lines(read_file(args));
  std::vector<std::string> flags;
  for (std::string line; std::getline(lines, line);) flags.push_back(line);
  for (std::size_t i = 0; i + 1 < flags.size(); ++i) {
    if (flags[i] == "--update-endpoint") {
      const std::string& endpoint = flags[i + 1];
      host.url = endpoint.substr(0, endpoint.find("/{{target}}")) + "/files/release.tar.gz";
    }
    if (flags[i] == "--update-pubkey") host.pubkey = flags[i + 1];
    if (flags[i] == "--update-ca") host.ca = flags[i + 1];
  }
  host.archive_file = host.work / "release.tar.gz";
  const std::string minisig = read_file(host.work / "release.tar.gz.minisig");
  // The signature text of the manifest: base64 of the signature file.
  std::string encoded(sodium_base64_ENCODED_LEN(minisig.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(encoded.data(), encoded.size(), reinterpret_cast<const unsigned char*>(minisig.data()),
                    minisig.size(), sodium_base64_VARIANT_ORIGINAL);
  encoded.resize(encoded.size() - 1);  // its NUL
  host.signature = encoded;
  return !host.url.empty() && !host.pubkey.empty() && !host.ca.empty();
}

void BM_DownloadAndVerify64MiB(benchmark::State& state) {
  Host host;
  if (!start_host(host)) {
    state.SkipWithError("the update host did not start");
    return;
  }
  appshell::shell::HttpClient client({"velm-app-updater/3.57.3", host.ca});
  const std::size_t archive_bytes = fs::file_size(host.archive_file);

  std::size_t events = 0;
  std::vector<double> download_ms;
  auto ours = [&]() -> std::pair<double, bool> {
    const auto start = std::chrono::steady_clock::now();
    std::promise<Result<std::vector<std::uint8_t>>> answer;
    appshell::shell::HttpRequest request{.url = host.url,
                                         .headers = {{"Accept", "application/octet-stream"}},
                                         .timeout = {},
                                         .proxy = {},
                                         .max_body = {}};
    appshell::shell::StreamFetch fetch = [&](appshell::shell::HttpRequest r, appshell::shell::HttpHandlers h) {
      client.get(std::move(r), std::move(h));
    };
    // The message is written as the channel writes it; there is no page to send it to.
    appshell::shell::download_archive(
        std::move(request), fetch,
        [&](nlohmann::ordered_json event) {
          benchmark::DoNotOptimize(event.dump());
          ++events;
        },
        [&](Result<std::vector<std::uint8_t>> body) { answer.set_value(std::move(body)); });
    Result<std::vector<std::uint8_t>> body = answer.get_future().get();
    if (!body || body->size() != archive_bytes) return {0, false};
    download_ms.push_back(milliseconds_since(start));
    const Result<void> verified = appshell::shell::verify_update_signature(*body, host.signature, host.pubkey);
    return {milliseconds_since(start), verified.ok()};
  };
  auto theirs = [&]() -> std::pair<double, bool> {
    const auto start = std::chrono::steady_clock::now();
    const bool fetched = run({"curl", "-sS", "--fail", "--cacert", host.ca, "-o", "/dev/null", host.url});
    const bool verified = run({"minisign", "-V", "-q", "-p", (host.work / "keys" / "key.pub").string(), "-m",
                               host.archive_file.string()});
    return {milliseconds_since(start), fetched && verified};
  };

  std::vector<double> ours_ms, theirs_ms;
  long peak_kib = 0;
  // The peak resident size of our download alone: the high-water mark reset first.
  auto measured_ours = [&] {
    std::ofstream("/proc/self/clear_refs") << "5";
    const std::pair<double, bool> result = ours();
    peak_kib = std::max(peak_kib, status_kib("VmHWM:"));
    return result;
  };
  int round = 0;
  for (auto _ : state) {
    std::pair<double, bool> a, b;
    if (++round % 2 == 0) {
      a = measured_ours();
      b = theirs();
    } else {
      b = theirs();
      a = measured_ours();
    }
    if (!a.second || !b.second) {
      state.SkipWithError("a download or its check failed");
      break;
    }
    ours_ms.push_back(a.first);
    theirs_ms.push_back(b.first);
    state.SetIterationTime(a.first / 1000.0);
  }
  ::kill(host.pid, SIGTERM);
  (void)appshell::wait_for_exit(host.pid);
  fs::remove_all(host.work);
  if (ours_ms.empty()) return;
  state.counters["ours_ms"] = median(ours_ms);
  state.counters["curl_minisign_ms"] = median(theirs_ms);
  state.counters["ours_download_ms"] = median(download_ms);
  state.counters["median_ratio"] = median(ours_ms) / median(theirs_ms);
  state.counters["archive_mib"] = static_cast<double>(archive_bytes) / (1 << 20);
  state.counters["peak_rss_mib"] = static_cast<double>(peak_kib) / 1024;
  state.counters["peak_rss_bound_mib"] = static_cast<double>(archive_bytes) / (1 << 20) + 32;
  state.counters["events_per_download"] = static_cast<double>(events) / static_cast<double>(ours_ms.size());
}

}  // namespace

BENCHMARK(BM_DownloadAndVerify64MiB)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
