// A whole "check" from the page against a bare libcurl GET of the same manifest from
// C++, in one run, both against the local HTTPS update host of the end-to-end cases
// (tests/e2e/update_https_server.py). Run under xvfb-run -a. The page's times are
// measured in the page over batches, as its clock ticks once per millisecond.
//
// Both sides make a new connection (TCP and TLS handshake) for every request: the host
// runs with --close. A real check comes minutes or hours after the last one, long after
// any host has let an idle connection go, so a check on a kept connection would time
// something that does not happen; for the same reason, and as the first check of a run
// has no TLS session to resume, neither side resumes one (the module's client starts
// each request afresh; the bare GET turns its session cache off). Both sides trust the
// same certificates (the system's bundle and the host's CA, one file, no lookup folder)
// and both keep the parsed store between connections: the bare GET in its one easy
// handle, the module's client in its multi handle. The bare GET checks that each of its
// requests made a new connection.
// The task command that does nothing gives the bridge's share of a check.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <gtk/gtk.h>
#include <spawn.h>
#include <sys/wait.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/page_run.h"
#include "shell/startup.h"
#include "tools/bundle_builder.h"
#include "windowshell/app.h"
#include "windowshell/gtk/testing_access.h"

extern char** environ;

namespace {

constexpr int kBatch = 20;  // checks timed together

WebKitWebView* g_view = nullptr;
appshell::windowshell::App* g_app = nullptr;
std::string g_manifest_url;  // the endpoint with the bench's target word
std::string g_ca_file;
std::string g_trust_file;  // the system's bundle and the host's CA

using appshell::bench::percentile;
using appshell::bench::run_in_page;

// The check finds the current version, so it answers null and keeps nothing.
const std::string kCheckBatch = "const t0 = performance.now();"
                                "for (let i = 0; i < " + std::to_string(kBatch) + "; i++) {"
                                "  const r = await window.__APPSHELL_INTERNALS__.invoke('plugin:updater|check', {target: 'same'});"
                                "  if (r !== null) throw new Error('unexpected answer ' + JSON.stringify(r));"
                                "}"
                                "return performance.now() - t0;";

// The bridge's own share: a command that runs as a task and answers null at once.
const std::string kTaskNopBatch = "const t0 = performance.now();"
                                  "for (let i = 0; i < " + std::to_string(kBatch) + "; i++)"
                                  "  await window.__APPSHELL_INTERNALS__.invoke('bench_task_nop');"
                                  "return performance.now() - t0;";

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// The bare side: one easy handle, kept for its parsed trust store; every request
// makes a new connection, as the host closes each.
double bare_batch_ms(CURL* easy) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kBatch; ++i) {
    std::string body;
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    long connects = 0;
    if (curl_easy_perform(easy) != CURLE_OK || body.find("\"3.57.3\"") == std::string::npos ||
        curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &connects) != CURLE_OK || connects != 1) {
      std::fprintf(stderr, "bare GET failed or reused its connection\n");
      std::exit(1);
    }
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_CheckVsBareGet(benchmark::State& state) {
  CURL* easy = curl_easy_init();
  curl_easy_setopt(easy, CURLOPT_URL, g_manifest_url.c_str());
  curl_easy_setopt(easy, CURLOPT_CAINFO, g_trust_file.c_str());
  curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
  curl_easy_setopt(easy, CURLOPT_SSL_SESSIONID_CACHE, 0L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
  run_in_page(g_view, kCheckBatch);  // warm-up: connections made on both sides
  bare_batch_ms(easy);
  std::vector<double> check_us, bare_us, task_us;
  for (auto _ : state) {
    const double ms = run_in_page(g_view, kCheckBatch);
    if (ms < 0) std::exit(1);
    state.SetIterationTime(ms / 1000.0 / kBatch);
    check_us.push_back(ms * 1000.0 / kBatch);
    bare_us.push_back(bare_batch_ms(easy) * 1000.0 / kBatch);
    task_us.push_back(run_in_page(g_view, kTaskNopBatch) * 1000.0 / kBatch);
  }
  curl_easy_cleanup(easy);
  state.counters["check_median_us"] = percentile(check_us, 0.5);
  state.counters["bare_get_median_us"] = percentile(bare_us, 0.5);
  state.counters["task_nop_median_us"] = percentile(task_us, 0.5);
  state.counters["median_ratio"] = percentile(check_us, 0.5) / percentile(bare_us, 0.5);
  // The check less the bridge's share, against the bare GET.
  state.counters["without_bridge_ratio"] =
      (percentile(check_us, 0.5) - percentile(task_us, 0.5)) / percentile(bare_us, 0.5);
}

BENCHMARK(BM_CheckVsBareGet)->UseManualTime()->Iterations(40)->Unit(benchmark::kMicrosecond);

gboolean run_benchmarks(gpointer) {
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_app->exit(0);
  return G_SOURCE_REMOVE;
}

// Starts the update host in `work` and reads the flags it wrote.
std::vector<std::string> start_update_host(const std::filesystem::path& work, pid_t& pid) {
  std::string script = std::string(APPSHELL_SOURCE_DIR) + "/tests/e2e/update_https_server.py";
  std::string folder = work.string();
  const char* argv[] = {"python3", script.c_str(), folder.c_str(), "--endpoints", "1", "--close", nullptr};
  if (posix_spawnp(&pid, "python3", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
    std::fprintf(stderr, "cannot start the update host\n");
    std::exit(1);
  }
  for (int i = 0; i < 300 && !std::filesystem::exists(work / "probe.args"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::ifstream in(work / "probe.args");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  if (lines.empty()) {
    std::fprintf(stderr, "the update host wrote no flags\n");
    std::exit(1);
  }
  return lines;
}

void replace(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  curl_global_init(CURL_GLOBAL_DEFAULT);
  char folder[] = "/tmp/updater-bench-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  pid_t host = 0;
  std::vector<std::string> flags = start_update_host(folder, host);
  std::string endpoint, pubkey;
  for (std::size_t i = 0; i + 1 < flags.size(); i += 2) {
    if (flags[i] == "--update-endpoint") endpoint = flags[i + 1];
    if (flags[i] == "--update-pubkey") pubkey = flags[i + 1];
    if (flags[i] == "--update-ca") g_ca_file = flags[i + 1];
  }
  g_trust_file = std::string(folder) + "/trusted.pem";
  {
    std::string system_bundle;
    if (CURL* probe = curl_easy_init()) {
      char* path = nullptr;
      if (curl_easy_getinfo(probe, CURLINFO_CAINFO, &path) == CURLE_OK && path) system_bundle = path;
      curl_easy_cleanup(probe);
    }
    std::ofstream out(g_trust_file, std::ios::binary);
    if (!system_bundle.empty()) out << std::ifstream(system_bundle, std::ios::binary).rdbuf();
    out << "\n" << std::ifstream(g_ca_file, std::ios::binary).rdbuf();
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", g_trust_file.c_str());
      return 1;
    }
  }
  g_manifest_url = endpoint;
  replace(g_manifest_url, "{{target}}", "same");
  replace(g_manifest_url, "{{current_version}}", "3.57.3");

  appshell::tools::BuiltBundle bundle =
      appshell::tools::build_bundle_from_folder(std::string(APPSHELL_SOURCE_DIR) + "/dist");
  appshell::shell::StartupSeam seam;
  seam.updater.settings = nlohmann::ordered_json{{"endpoints", {endpoint}}, {"pubkey", pubkey}};
  seam.updater.extra_ca_file = g_ca_file;
  seam.test_commands = {{"bench_task_nop", {appshell::windowshell::RunOn::Task, [](appshell::windowshell::Invocation inv) {
                           inv.call.resolve(nullptr);
                         }}}};
  seam.before_setup = [](appshell::windowshell::App& app) {
    g_app = &app;
    app.on_page_load([](appshell::windowshell::Webview& webview, appshell::windowshell::PageLoad load, const std::string&) {
      if (g_view || webview.label() != "main" || load != appshell::windowshell::PageLoad::Finished) return;
      g_view = appshell::windowshell::gtk::web_view_of(webview);
      g_idle_add(run_benchmarks, nullptr);
    });
  };
  const int code = appshell::shell::run_shell(bundle.bundle(), &seam);
  // The host stops on a request under /done/.
  std::string done = endpoint.substr(0, endpoint.find("{{target}}")) + "done/1";
  if (CURL* easy = curl_easy_init()) {
    curl_easy_setopt(easy, CURLOPT_URL, done.c_str());
    curl_easy_setopt(easy, CURLOPT_CAINFO, g_ca_file.c_str());
    curl_easy_perform(easy);
    curl_easy_cleanup(easy);
  }
  int status = 0;
  waitpid(host, &status, 0);
  std::filesystem::remove_all(folder);
  return code;
}
