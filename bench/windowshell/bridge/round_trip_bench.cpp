// Round trips of the page bridge against a bare WebKitGTK page, in one run:
//   invoke of a trivial command vs a plain fetch POST to a custom scheme;
//   64 MiB streamed on a channel in 1 MiB messages vs one plain fetch of 64 MiB.
// Run under xvfb-run -a. Times are measured in the pages (performance.now), over
// batches, because the page clock ticks once per millisecond.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/page_run.h"
#include "shell/startup.h"
#include "tools/bundle_builder.h"
#include "windowshell/app.h"
#include "windowshell/bridge/channel.h"
#include "windowshell/gtk/testing_access.h"
#include "windowshell/task_runtime.h"

namespace {

// Each timed page run makes kBatch round trips and the per-call time is the batch time divided by
// 50, because one round trip is shorter than the page clock's one-millisecond tick.
constexpr int kBatch = 50;                    // round trips timed together
// One channel message is 1,048,576 bytes, and kTotal is 64 of them (67,108,864 bytes), so the
// channel script waits for exactly 64 messages and the /blob answer is one body of the same size.
constexpr std::size_t kChunk = 1 << 20;       // channel message
constexpr std::size_t kTotal = 64 * kChunk;   // bytes streamed

// Set once, by the first finished load of the "main" webview, and the page the shell-side scripts
// run in.
WebKitWebView* g_shell_view = nullptr;
// Set by run_benchmarks before any benchmark runs.
WebKitWebView* g_bare_view = nullptr;
// Taken in before_setup and used only to end the shell once the benchmarks are done.
appshell::windowshell::App* g_app = nullptr;

// Built on first use and shared by the bench_channel sender and the /blob answer, so both sides
// carry identical bytes; byte i is i mod 251, e.g. byte 251 is 0 again.
const std::vector<std::uint8_t>& chunk_bytes() {
  static const std::vector<std::uint8_t> bytes = [] {
    std::vector<std::uint8_t> b(kChunk);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i % 251);
    return b;
  }();
  return bytes;
}

using appshell::bench::percentile;
using appshell::bench::run_in_page;

// Returns, in page milliseconds, the time of 50 sequential awaited invokes of bench_nop.
const std::string kInvokeBatch = "const t0 = performance.now();"
                                 "for (let i = 0; i < " + std::to_string(kBatch) + "; i++)"
                                 "  await window.__APPSHELL_INTERNALS__.invoke('bench_nop');"
                                 "return performance.now() - t0;";

// The same request as the bridge's: a cross-origin POST with JSON text and the
// bridge's three headers, answered with JSON.
const std::string kFetchBatch =
    "const t0 = performance.now();"
    "for (let i = 0; i < " + std::to_string(kBatch) + "; i++) {"
    "  const r = await fetch('bareipc://localhost/bench_nop', {method: 'POST', body: '{}',"
    "    headers: {'Content-Type': 'application/json', 'Appshell-Callback': '1', 'Appshell-Error': '2',"
    "              'Appshell-Invoke-Key': '00000000000000000000'}});"
    "  await r.json();"
    "}"
    "return performance.now() - t0;";

// Batches alternate between the two pages, so that load from elsewhere on the machine
// falls on both alike. The iteration time is the invoke batch's; the counters give
// both sides and the ratio of the medians.
void BM_InvokeVsBareFetch(benchmark::State& state) {
  // One untimed batch on each page before the loop, so first-call costs stay out of the samples.
  run_in_page(g_shell_view, kInvokeBatch);  // warm-up
  run_in_page(g_bare_view, kFetchBatch);
  std::vector<double> invoke_us, fetch_us;
  for (auto _ : state) {
    // The batch time is turned into seconds per call: 25 ms over 50 calls gives 25 / 1000 / 50 =
    // 0.0005 s.
    double ms = run_in_page(g_shell_view, kInvokeBatch);
    state.SetIterationTime(ms / 1000.0 / kBatch);
    // Samples are kept per call in microseconds: the same 25 ms batch gives 25 * 1000 / 50 = 500.
    invoke_us.push_back(ms * 1000.0 / kBatch);
    // The fetch batch is not part of the iteration time and shows up only in the counters.
    fetch_us.push_back(run_in_page(g_bare_view, kFetchBatch) * 1000.0 / kBatch);
  }
  state.counters["invoke_median_us"] = percentile(invoke_us, 0.5);
  state.counters["invoke_p99_us"] = percentile(invoke_us, 0.99);
  state.counters["fetch_median_us"] = percentile(fetch_us, 0.5);
  state.counters["fetch_p99_us"] = percentile(fetch_us, 0.99);
  // A ratio above 1 means an invoke is slower than the bare fetch; percentile is called again on
  // the same samples.
  state.counters["median_ratio"] = percentile(invoke_us, 0.5) / percentile(fetch_us, 0.5);
  state.counters["p99_ratio"] = percentile(invoke_us, 0.99) / percentile(fetch_us, 0.99);
}

// The promise resolves at the 64th message and rejects if the invoke rejects; the script then
// throws unless the summed byteLength equals kTotal.
const std::string kChannelRun =
    "const { Channel } = window.__APPSHELL__.core;"
    "const t0 = performance.now();"
    "let bytes = 0, count = 0;"
    "await new Promise((resolve, reject) => {"
    "  const channel = new Channel((m) => { bytes += m.byteLength; if (++count === 64) resolve(); });"
    "  window.__APPSHELL_INTERNALS__.invoke('bench_channel', { channel }).catch(reject);"
    "});"
    "if (bytes !== " + std::to_string(kTotal) + ") throw new Error('got ' + bytes + ' bytes');"
    "return performance.now() - t0;";

const std::string kFetchRun =
    "const t0 = performance.now();"
    "const b = await (await fetch('bareipc://localhost/blob')).arrayBuffer();"
    "if (b.byteLength !== " + std::to_string(kTotal) + ") throw new Error('got ' + b.byteLength);"
    "return performance.now() - t0;";

void BM_Channel64MiBVsPlainFetch(benchmark::State& state) {
  run_in_page(g_shell_view, kChannelRun);  // warm-up
  run_in_page(g_bare_view, kFetchRun);
  std::vector<double> channel_ms, fetch_ms;
  for (auto _ : state) {
    double ms = run_in_page(g_shell_view, kChannelRun);
    // The whole 64 MiB channel run is one iteration, converted from milliseconds to seconds.
    state.SetIterationTime(ms / 1000.0);
    channel_ms.push_back(ms);
    fetch_ms.push_back(run_in_page(g_bare_view, kFetchRun));
  }
  // Throughput counts only the channel side: iterations times 67,108,864 bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kTotal));
  state.counters["channel_median_ms"] = percentile(channel_ms, 0.5);
  state.counters["fetch_median_ms"] = percentile(fetch_ms, 0.5);
  state.counters["median_ratio"] = percentile(channel_ms, 0.5) / percentile(fetch_ms, 0.5);
}

// With manual time the reported time is only what SetIterationTime received, so the fetch batches
// run in the same loop do not add to it.
BENCHMARK(BM_InvokeVsBareFetch)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Channel64MiBVsPlainFetch)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

// ---- the bare page ----

void answer(WebKitURISchemeRequest* request, GBytes* body, const char* type) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
  webkit_uri_scheme_response_set_content_type(response, type);
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  // Only this function's own references to the response and stream are dropped; the caller still
  // drops its reference to body.
  g_object_unref(response);
  g_object_unref(stream);
}

WebKitWebView* open_bare_page() {
  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(context, "bare", [](WebKitURISchemeRequest* request, gpointer) {
    static const char page[] = "<!doctype html><title>bare</title><p>bare";
    // sizeof page - 1 leaves out the terminating NUL.
    GBytes* body = g_bytes_new_static(page, sizeof page - 1);
    answer(request, body, "text/html");
    g_bytes_unref(body);
  }, nullptr, nullptr);
  // /blob answers with the 64 MiB body; any other path, including the POST to /bench_nop, answers
  // with the JSON text null.
  webkit_web_context_register_uri_scheme(context, "bareipc", [](WebKitURISchemeRequest* request, gpointer) {
    const char* path = webkit_uri_scheme_request_get_path(request);
    if (path && std::strcmp(path, "/blob") == 0) {
      // The same bytes as the channel: 64 copies of the chunk, one body.
      auto* all = new std::vector<std::uint8_t>();
      all->reserve(kTotal);
      // kTotal / kChunk is 64 copies of the shared chunk.
      for (std::size_t i = 0; i < kTotal / kChunk; ++i) all->insert(all->end(), chunk_bytes().begin(), chunk_bytes().end());
      GBytes* body = g_bytes_new_with_free_func(all->data(), all->size(),
                                                [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); }, all);
      answer(request, body, "application/octet-stream");
      g_bytes_unref(body);
      return;
    }
    // The request body is read in 4 KiB pieces until a read returns 0 or an error, then discarded.
    if (GInputStream* in = webkit_uri_scheme_request_get_http_body(request)) {
      char buffer[4096];
      while (g_input_stream_read(in, buffer, sizeof buffer, nullptr, nullptr) > 0) {
      }
      g_object_unref(in);
    }
    static const char null_json[] = "null";
    // 4 is the length of "null" without its NUL.
    GBytes* body = g_bytes_new_static(null_json, 4);
    answer(request, body, "application/json");
    g_bytes_unref(body);
  }, nullptr, nullptr);
  // The view is built on its own context, so it is the one that has the two schemes registered
  // above.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show_all(window);
  bool loaded = false;
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                     if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(data) = true;
                   }),
                   &loaded);
  webkit_web_view_load_uri(view, "bare://localhost/index.html");
  while (!loaded) g_main_context_iteration(nullptr, TRUE);
  return view;
}

// ---- the shell's side ----

appshell::windowshell::CommandTable bench_commands() {
  using appshell::windowshell::Invocation;
  using appshell::windowshell::RunOn;
  // bench_nop resolves null inline; bench_channel runs as a task, sends its 64 chunks, closes the
  // channel and only then resolves.
  return {
      {"bench_nop", {RunOn::Inline, [](Invocation inv) { inv.call.resolve(nullptr); }}},
      {"bench_channel", {RunOn::Task, [](Invocation inv) {
         auto channel = appshell::windowshell::Channel::from_arg(inv, inv.json_args().value("channel", nlohmann::json()));
         // When no channel can be made from the "channel" argument, the invoke rejects with the
         // error as JSON and nothing is sent.
         if (!channel) return inv.call.reject(nlohmann::json(channel.error()));
         for (std::size_t sent = 0; sent < kTotal; sent += kChunk) (*channel)->send_bytes(chunk_bytes());
         (*channel)->close();
         inv.call.resolve(nullptr);
       }}},
  };
}

// Runs once from the main loop: opens the bare page, runs every registered benchmark, ends the app
// with 0 and returns G_SOURCE_REMOVE so it is not called again.
gboolean run_benchmarks(gpointer) {
  g_bare_view = open_bare_page();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_app->exit(0);
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  // Initialize takes the benchmark library's flags from argc and argv before anything else reads
  // them.
  benchmark::Initialize(&argc, argv);
  appshell::tools::BuiltBundle bundle =
      appshell::tools::build_bundle_from_folder(std::string(APPSHELL_SOURCE_DIR) + "/dist");
  appshell::shell::StartupSeam seam;
  seam.test_commands = bench_commands();
  seam.before_setup = [](appshell::windowshell::App& app) {
    g_app = &app;
    app.on_page_load([](appshell::windowshell::Webview& webview, appshell::windowshell::PageLoad load, const std::string&) {
      // Only the first Finished load of the webview labelled "main" starts the run; later loads
      // return early because g_shell_view is already set.
      if (g_shell_view || webview.label() != "main" || load != appshell::windowshell::PageLoad::Finished) return;
      g_shell_view = appshell::windowshell::gtk::web_view_of(webview);
      // The benchmarks are started from the main loop after this callback returns, not from inside
      // the page-load callback.
      g_idle_add(run_benchmarks, nullptr);
    });
  };
  return appshell::shell::run_shell(bundle.bundle(), &seam);
}
