// The backend's event loop, main-thread jobs and custom URI schemes.
#include <libsoup/soup.h>

#include <cstring>
#include <filesystem>
#include <span>

#include "base/ascii.h"
#include "base/system/syscalls.h"

#include "windowshell/gtk/gtk_internal.h"
#include "windowshell/platform_backend.h"

namespace appshell::windowshell::gtk {

namespace {

// Copies the answer into a WebKit response. The body goes through a memory stream of its size, the
// status has no reason phrase, and every header is put into a libsoup header set. The request is
// finished here, and the local references to response, stream and bytes are dropped afterwards.
void finish_request(WebKitURISchemeRequest* request, const HttpResponse& answer) {
  GBytes* bytes = g_bytes_new(answer.body.data(), answer.body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(answer.body.size()));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status), nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : answer.headers) {
    // Compared case-insensitively, so "content-type" also sets the response's content type.
    if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0) {
      webkit_uri_scheme_response_set_content_type(response, value.c_str());
    }
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// Appends each header to the HeaderList passed as data, keeping order and repeated names.
void collect_header(const char* name, const char* value, gpointer data) {
  static_cast<HeaderList*>(data)->emplace_back(name, value);
}

// Reads in 16384-byte chunks until the end; a read error also stops it, leaving the bytes read so
// far.
std::vector<std::uint8_t> read_all(GInputStream* stream) {
  std::vector<std::uint8_t> out;
  if (!stream) return out;
  std::uint8_t buffer[16384];
  for (;;) {
    gssize n = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr);
    if (n <= 0) break;
    out.insert(out.end(), buffer, buffer + n);
  }
  return out;
}

}  // namespace

// Each registered scheme's data for WebKit. The shared handler keeps a replaced handler alive for
// entries that still point at it.
struct GtkBackend::SchemeEntry {
  GtkBackend* backend;
  std::shared_ptr<NativeSchemeHandler> handler;
};


GtkBackend::GtkBackend() = default;

// Closing jobs first releases the queued ones and refuses later posts before the GLib references
// are dropped.
GtkBackend::~GtkBackend() {
  close_jobs();
  if (session_bus_) g_object_unref(session_bus_);
  if (context_) g_object_unref(context_);
}

Result<void> GtkBackend::init(BackendHost& host) {
  host_ = &host;
  // On failure context_ stays null, so create_window refuses and register_uri_scheme only stores
  // its handler.
  if (!gtk_init_check(nullptr, nullptr)) return Error{"failed to initialise GTK: no display could be opened"};
  context_ = webkit_web_context_new();
  // Every web process loads the top-document channel, the only way a page's calls
  // can be told to come from a top-level document.
  const std::filesystem::path extension = std::filesystem::path(APPSHELL_WEB_PROCESS_DIR) / "libappshell_web_process.so";
  std::error_code missing;
  // An error in the exists check also counts as missing.
  if (!std::filesystem::exists(extension, missing))
    return Error{"the web-process extension is missing: " + extension.string()};
  // The random bytes are drawn once per backend and passed to the web extensions; verified_stamp
  // checks sender stamps against the same bytes.
  if (auto drawn = fill_random(std::span<std::uint8_t>(proof_secret_.data(), proof_secret_.size())); !drawn)
    return Error{drawn.error()};
  webkit_web_context_set_web_extensions_directory(context_, APPSHELL_WEB_PROCESS_DIR);
  webkit_web_context_set_web_extensions_initialization_user_data(
      context_, g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, proof_secret_.data(), proof_secret_.size(), 1));
  // Pages of the app scheme are a secure context (Web Crypto digests, media devices).
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
  webkit_security_manager_register_uri_scheme_as_secure(security, "appshell");
  // Schemes registered before init were only stored; they are applied now that the context exists.
  for (const auto& [scheme, handler] : schemes_) apply_scheme(scheme, handler);
  return {};
}

void GtkBackend::register_uri_scheme(const std::string& scheme, NativeSchemeHandler handler) {
  auto shared = std::make_shared<NativeSchemeHandler>(std::move(handler));
  schemes_[scheme] = shared;
  // Before init only the map changes. Registering a scheme again replaces its stored handler.
  if (context_) apply_scheme(scheme, shared);
}

void GtkBackend::apply_scheme(const std::string& scheme, const std::shared_ptr<NativeSchemeHandler>& handler) {
  // WebKit owns the entry, and the destroy callback passed below deletes it.
  auto* entry = new SchemeEntry{this, handler};
  webkit_web_context_register_uri_scheme(
      context_, scheme.c_str(),
      [](WebKitURISchemeRequest* request, gpointer data) {
        auto* entry = static_cast<SchemeEntry*>(data);
        SchemeRequest incoming;
        incoming.url = webkit_uri_scheme_request_get_uri(request);
        const char* method = webkit_uri_scheme_request_get_http_method(request);
        incoming.method = method ? method : "GET";
        if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
          soup_message_headers_foreach(headers, collect_header, &incoming.headers);
        }
        if (GInputStream* body = webkit_uri_scheme_request_get_http_body(request)) {
          incoming.body = read_all(body);
          g_object_unref(body);
        }
        GtkBackend* backend = entry->backend;
        WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
        // Null for a view the backend has no record of, or when the request has no view.
        const NativeWebview* from = backend->native_for(view);
        if (view) {
          incoming.view = webkit_web_view_get_page_id(view);
          for (const auto& [name, value] : incoming.headers) {
            // Only the first header matching kSenderStampHeader, in any letter case, is verified,
            // against this view's page id.
            if (ascii::equals_ignoring_case(name, kSenderStampHeader)) {
              incoming.top_document_stamp = verified_stamp(backend->proof_secret_, incoming.view, value);
              break;
            }
          }
        }
        // Keeps the request alive until the responder's finish job runs and drops this reference.
        g_object_ref(request);
        SchemeResponder responder([backend, request](HttpResponse answer) {
          auto finish = [request, answer = std::move(answer)] {
            finish_request(request, answer);
            g_object_unref(request);
          };
          // Finishing runs on the thread that owns the default main context; from any other thread
          // it is posted to the loop.
          if (g_main_context_is_owner(g_main_context_default())) {
            finish();
          } else {
            backend->post(std::move(finish));
          }
        });
        (*entry->handler)(std::move(incoming), std::move(responder), from);
      },
      entry, [](gpointer data) { delete static_cast<SchemeEntry*>(data); });
}

const NativeWebview* GtkBackend::native_for(WebKitWebView* view) const {
  auto it = natives_.find(view);
  return it == natives_.end() ? nullptr : it->second;
}

void GtkBackend::add_native_webview(WebKitWebView* view, const NativeWebview* native) { natives_[view] = native; }
void GtkBackend::remove_native_webview(WebKitWebView* view) { natives_.erase(view); }

Result<std::unique_ptr<NativeWindow>> GtkBackend::create_window(const WindowOptions& window_spec, WindowCallbacks callbacks) {
  if (!context_) return Error{"the window shell is not initialised"};
  return std::unique_ptr<NativeWindow>(std::make_unique<GtkNativeWindow>(*this, window_spec, std::move(callbacks)));
}

// GDK gives logical geometry and an integer scale. A 1920×1080 monitor at scale 2 becomes
// 3840×2160, and its position is doubled.
Monitor monitor_of(GdkMonitor* monitor) {
  GdkRectangle geometry;
  gdk_monitor_get_geometry(monitor, &geometry);
  int scale = gdk_monitor_get_scale_factor(monitor);
  const char* model = gdk_monitor_get_model(monitor);
  return {model ? model : "",
          {geometry.x * scale, geometry.y * scale},
          {static_cast<std::uint32_t>(geometry.width * scale), static_cast<std::uint32_t>(geometry.height * scale)},
          static_cast<double>(scale),
          gdk_monitor_is_primary(monitor) != FALSE};
}

std::vector<Monitor> GtkBackend::monitors() {
  std::vector<Monitor> out;
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return out;
  int n = gdk_display_get_n_monitors(display);
  // Monitors the display does not return are skipped, so the list may be shorter than n.
  for (int i = 0; i < n; ++i) {
    if (GdkMonitor* monitor = gdk_display_get_monitor(display, i)) out.push_back(monitor_of(monitor));
  }
  return out;
}

Result<PhysicalPosition> GtkBackend::cursor_position() {
  GdkDisplay* display = gdk_display_get_default();
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return Error{"there is no pointer"};
  // GDK gives logical pixels (in fractions, so that times the scale no device pixel
  // is lost); the monitor under the pointer tells their scale.
  double x = 0, y = 0;
  gdk_device_get_position_double(pointer, nullptr, &x, &y);
  // The point is truncated only to pick the monitor; the fractional coordinates are what gets
  // scaled, with scale 1 when no monitor is found.
  GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, static_cast<int>(x), static_cast<int>(y));
  const int scale = monitor ? gdk_monitor_get_scale_factor(monitor) : 1;
  return to_physical(LogicalPosition{x, y}, scale);
}

Result<int> GtkBackend::run(std::function<void()> ready) {
  // ready runs in the loop's first turn. If quit came before run, the loop is skipped and
  // close_jobs releases ready unrun.
  post(std::move(ready));
  if (!quit_requested_) {
    in_loop_ = true;
    gtk_main();
    in_loop_ = false;
  }
  // After the loop, anything still queued is released unrun and later posts return false.
  loop_done_ = true;
  close_jobs();
  return exit_code_;
}

void GtkBackend::quit(int code) {
  // Only the first quit sets the exit code. Before the loop it only sets the flag, which makes run
  // skip gtk_main.
  if (quit_requested_) return;
  exit_code_ = code;
  quit_requested_ = true;
  if (in_loop_) gtk_main_quit();
}

bool GtkBackend::post(std::function<void()> job) {
  std::lock_guard lock(jobs_mutex_);
  if (jobs_closed_) return false;
  jobs_.push_back(std::move(job));
  // A single idle source serves the queue: it is created only when none is attached, and run_jobs
  // lets it go once the queue is empty.
  if (!jobs_source_) {
    jobs_source_ = g_idle_source_new();
    g_source_set_priority(jobs_source_, G_PRIORITY_DEFAULT);
    g_source_set_callback(jobs_source_, run_jobs, this, nullptr);
    // A job that runs a loop of its own (a modal dialog) lets the jobs behind it run.
    g_source_set_can_recurse(jobs_source_, TRUE);
    g_source_attach(jobs_source_, nullptr);
  }
  return true;
}

gboolean GtkBackend::run_jobs(gpointer self) {
  auto* backend = static_cast<GtkBackend*>(self);
  // The jobs queued when the run begins; those posted meanwhile wait for the next turn
  // of the loop, so that its other events are not starved.
  std::size_t count = 0;
  {
    std::lock_guard lock(backend->jobs_mutex_);
    count = backend->jobs_.size();
  }
  // count bounds this pass: with three jobs queued and one posting another, three run and the
  // fourth waits for the next dispatch.
  for (std::size_t i = 0; i < count; ++i) {
    std::function<void()> job;
    {
      std::lock_guard lock(backend->jobs_mutex_);
      if (backend->jobs_.empty()) break;  // a nested run took them
      job = std::move(backend->jobs_.front());
      backend->jobs_.pop_front();
    }
    // The lock is not held while the job runs, so the job may post.
    if (job) job();
  }
  std::lock_guard lock(backend->jobs_mutex_);
  // Jobs posted meanwhile keep the source attached for another dispatch.
  if (!backend->jobs_.empty()) return G_SOURCE_CONTINUE;
  // A nested run may have let this source go and a later post added a new one: only
  // the source that is still the backend's own is let go here.
  if (backend->jobs_source_ == g_main_current_source()) {
    g_source_unref(backend->jobs_source_);
    backend->jobs_source_ = nullptr;
  }
  return G_SOURCE_REMOVE;
}

void GtkBackend::close_jobs() {
  std::deque<std::function<void()>> unrun;
  {
    std::lock_guard lock(jobs_mutex_);
    jobs_closed_ = true;
    unrun.swap(jobs_);
    if (jobs_source_) {
      // Detached from its context and the backend's reference dropped, so run_jobs is not
      // dispatched again.
      g_source_destroy(jobs_source_);
      g_source_unref(jobs_source_);
      jobs_source_ = nullptr;
    }
  }
  // Released unrun, after the lock: no job is taken any more, and what a job holds
  // may post when it goes (and is then refused). Its waiter learns the loop is gone.
  unrun.clear();
}

void GtkBackend::window_closed() {
  // The host hears only when the count reaches zero, and only after init has set it.
  if (--open_windows_ == 0 && host_) host_->last_window_closed();
}

}  // namespace appshell::windowshell::gtk

namespace appshell::windowshell {

std::unique_ptr<Backend> make_platform_backend() { return std::make_unique<gtk::GtkBackend>(); }

}  // namespace appshell::windowshell
