#include "tests/e2e/probe_module.h"

#include "tests/e2e/menu_probe.h"
#include "tests/e2e/pagescripts_probe.h"
#include "tests/e2e/tray_probe.h"
#include "tests/e2e/run_probe.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <X11/Xutil.h>

#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <string>

#include "windowshell/bridge/channel.h"
#include "windowshell/bridge/page_bridge.h"
#include "windowshell/run_key.h"
#include "windowshell/command_table.h"
#include "windowshell/gtk/testing_access.h"

namespace appshell::e2e {

namespace {

using nlohmann::json;

// Splits the text after the first '?' at each '&' and keeps each part that has an '=', split at
// its first '='. Values stay percent-encoded, and a repeated name keeps its last value; for
// example "?id=7&x=&y" gives {id:"7", x:""}.
std::map<std::string, std::string> query_of(const std::string& url) {
  std::map<std::string, std::string> out;
  auto q = url.find('?');
  if (q == std::string::npos) return out;
  std::string rest = url.substr(q + 1);
  std::size_t start = 0;
  while (start <= rest.size()) {
    auto end = rest.find('&', start);
    std::string part = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
    auto eq = part.find('=');
    if (eq != std::string::npos) out[part.substr(0, eq)] = part.substr(eq + 1);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

std::string path_of(const std::string& url) {
  auto scheme = url.find("://");
  auto slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  if (slash == std::string::npos) return "/";
  return url.substr(slash, url.find('?', slash) - slash);
}

std::string id_of(GtkWindow* window) { return std::to_string(reinterpret_cast<std::uintptr_t>(window)); }

// Keeps only visible windows of type GTK_WINDOW_TOPLEVEL, which leaves popups out.
std::vector<GtkWindow*> toplevels() {
  std::vector<GtkWindow*> out;
  GList* list = gtk_window_list_toplevels();
  for (GList* item = list; item; item = item->next) {
    auto* window = GTK_WINDOW(item->data);
    if (gtk_window_get_window_type(window) == GTK_WINDOW_TOPLEVEL && gtk_widget_get_visible(GTK_WIDGET(window))) {
      out.push_back(window);
    }
  }
  g_list_free(list);
  return out;
}

// A linear search of the visible toplevels; it returns nullptr when no id matches, which includes
// an empty id.
GtkWindow* find_window(const std::string& id) {
  for (GtkWindow* w : toplevels()) {
    if (id_of(w) == id) return w;
  }
  return nullptr;
}

// The size limits the window gives the window manager (WM_NORMAL_HINTS): what a
// user's resizing is bound by.
json size_limits(GtkWindow* window) {
  // Gives null when the window is not realized or is not an X11 window.
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  if (!gdk || !GDK_IS_X11_WINDOW(gdk)) return nullptr;
  XSizeHints hints{};
  long supplied = 0;
  // Gives null when the hints cannot be read. A min or max is reported only when its flag is set,
  // so a window without limits yields {}.
  if (!XGetWMNormalHints(GDK_WINDOW_XDISPLAY(gdk), GDK_WINDOW_XID(gdk), &hints, &supplied)) return nullptr;
  json out = json::object();
  if (hints.flags & PMinSize) out["min"] = {hints.min_width, hints.min_height};
  if (hints.flags & PMaxSize) out["max"] = {hints.max_width, hints.max_height};
  return out;
}

// x and y come from the frame extents, which include decorations and stay zero if the window is
// unrealized; width and height come from gtk_window_get_size, the content size. xid is 0 off X11,
// and main is true when the main web view's toplevel is this window.
json describe(GtkWindow* window, GtkWidget* main_view) {
  GdkRectangle frame{};
  if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window))) gdk_window_get_frame_extents(gdk, &frame);
  int width = 0, height = 0;
  gtk_window_get_size(window, &width, &height);
  const char* title = gtk_window_get_title(window);
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  const unsigned long xid = gdk_window && GDK_IS_X11_WINDOW(gdk_window) ? GDK_WINDOW_XID(gdk_window) : 0;
  return {{"id", id_of(window)},
          {"xid", xid},
          {"title", title ? title : ""},
          {"x", frame.x},
          {"y", frame.y},
          {"width", width},
          {"height", height},
          {"resizable", gtk_window_get_resizable(window) != FALSE},
          {"sizeLimits", size_limits(window)},
          {"main", main_view && gtk_widget_get_toplevel(main_view) == GTK_WIDGET(window)}};
}

// The same JSON answer as in the other probe files, readable from any origin.
HttpResponse answer(int status, const json& body) {
  std::string text = body.dump();
  return {status,
          {{"Content-Type", "application/json"}, {"Access-Control-Allow-Origin", "*"}},
          std::vector<std::uint8_t>(text.begin(), text.end())};
}

}  // namespace

// Each run of the page script in a document adds one to its counter. echo resolves with its JSON
// arguments unchanged.
windowshell::Module probe_module() {
  windowshell::Module module;
  module.name = "probe";
  module.page_script = "window.__PROBE_STARTUP_RUNS__ = (window.__PROBE_STARTUP_RUNS__ || 0) + 1;";
  module.commands = {
      // Echoes its arguments.
      {"echo", {windowshell::RunOn::Task, [](windowshell::Invocation inv) { inv.call.resolve(inv.json_args()); }}},
  };
  return module;
}

namespace {

// Bytes 0..250 repeat with period 251, so a size of 253 ends with 0, 1.
Bytes pattern_bytes(std::size_t size) {
  Bytes out(size);
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<std::uint8_t>(i % 251);
  return out;
}

// The bytes a call carried: the raw body, or (message form) a JSON array of numbers.
Bytes call_bytes(const windowshell::Invocation& inv) {
  // A raw byte body is returned as it is. Otherwise each element of a JSON array is cast to a
  // byte, so 256 becomes 0, and a non-array gives no bytes.
  if (const auto* bytes = std::get_if<Bytes>(&inv.args)) return *bytes;
  Bytes out;
  const json& args = inv.json_args();
  if (args.is_array())
    for (const json& n : args) out.push_back(static_cast<std::uint8_t>(n.get<int>()));
  return out;
}

// probe_channel {channel, messages: [{json: value} | {bytes: size, lost: bool}, ...]}:
// sends each message on the channel in order, then closes it. A lost message is dropped
// from the shell's store before the page can fetch it.
void stream_channel(windowshell::Invocation& inv) {
  // An invalid channel argument rejects the call with its error and sends nothing.
  const json& args = inv.json_args();
  auto channel = windowshell::Channel::from_arg(inv, args.value("channel", json()));
  if (!channel) return inv.call.reject(json(channel.error()));
  for (const json& message : args.value("messages", json::array())) {
    if (message.value("lost", false)) {
      // Sent and dropped in one main-thread job: the page's fetch is handled on the
      // main thread too, so it can only come after the drop. The task waits for the
      // job, so the next message keeps the next index.
      auto sent = inv.app->run_on_main([app = inv.app, channel = *channel, label = inv.webview->label(),
                                        size = message["bytes"].get<std::size_t>()] {
        channel->send_bytes(pattern_bytes(size));
        windowshell::page_bridge_of(*app)->large_messages().drop_webview(label);
      });
      // If the main-thread job could not be run, the call is rejected and the function returns
      // before the channel is closed.
      if (!sent) return inv.call.reject(json(sent.error()));
    } else if (message.contains("bytes")) {
      (*channel)->send_bytes(pattern_bytes(message["bytes"].get<std::size_t>()));
    } else {
      (*channel)->send(message.value("json", json()));
    }
  }
  (*channel)->close();
  // Resolves with the channel's id only after every message and the close have been issued.
  inv.call.resolve(json((*channel)->id()));
}

}  // namespace

// Each command runs as a task and answers its call once on every path through it, by resolving or
// rejecting.
windowshell::CommandTable probe_test_commands() {
  using windowshell::Invocation;
  using windowshell::RunOn;
  return {
      // {"delayMs": n} answers after that long (a call still running while the page reloads).
      {"probe_echo", {RunOn::Task, [](Invocation inv) {
         // Sleeps on the task thread before answering. A byte body is echoed as bytes, and
         // anything else as JSON.
         const json& args = inv.json_args();
         if (args.is_object() && args.contains("delayMs"))
           std::this_thread::sleep_for(std::chrono::milliseconds(args["delayMs"].get<int>()));
         if (const auto* bytes = std::get_if<Bytes>(&inv.args)) return inv.call.resolve_bytes(*bytes);
         inv.call.resolve(args);
       }}},
      {"probe_echo_bytes", {RunOn::Task, [](Invocation inv) {
         // With a size it answers that many pattern bytes; otherwise it echoes the call's bytes in
         // either body form.
         const json& args = inv.json_args();
         if (args.is_object() && args.contains("size"))
           return inv.call.resolve_bytes(pattern_bytes(args["size"].get<std::size_t>()));
         inv.call.resolve_bytes(call_bytes(inv));
       }}},
      {"probe_text", {RunOn::Task, [](Invocation inv) {
         // A missing text answers an empty string.
         inv.call.resolve_text(inv.json_args().value("text", std::string()));
       }}},
      {"probe_emit", {RunOn::Task, [](Invocation inv) {
         const json& args = inv.json_args();
         // Emits an empty event name when the arguments lack one, and resolves with null once
         // emit_event returns.
         inv.app->emit_event(args.value("event", std::string()), args.value("payload", json()));
         inv.call.resolve(json(nullptr));
       }}},
      {"probe_channel", {RunOn::Task, [](Invocation inv) { stream_channel(inv); }}},
  };
}

// Reads the VmRSS line of /proc/self/status; atol skips the spaces after the label and stops at "
// kB", so "VmRSS:   12345 kB" gives 12345. Returns -1 when the line is absent.
long resident_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("VmRSS:")) return std::atol(line.c_str() + 6);
  return -1;
}

// calls is shared by the observer and the handler, so it lives as long as either of them. The
// handler captures app by reference, so app must outlive the scheme.
void register_probe_scheme(windowshell::App& app) {
  // Every call that reached the shell with the right key, as [name, arguments].
  struct Calls {
    std::mutex mutex;
    json list = json::array();
  };
  auto calls = std::make_shared<Calls>();
  // Appends under the same mutex that /calls takes, so a read never sees a half-updated list.
  windowshell::page_bridge_of(app)->intake().observe_calls([calls](const std::string& cmd, const json& args) {
    std::lock_guard lock(calls->mutex);
    calls->list.push_back(json::array({cmd, args}));
  });
  app.register_uri_scheme("probe", [&app, calls](windowshell::SchemeRequest&& request, windowshell::SchemeResponder&& responder) {
    // main_view is null when no web view is labelled "main", and /webview then answers 404.
    auto main = app.webview("main");
    GtkWidget* main_view = main ? GTK_WIDGET(windowshell::gtk::web_view_of(*main)) : nullptr;
    std::string path = path_of(request.url);
    auto query = query_of(request.url);
    if (path == "/windows") {
      json list = json::array();
      for (GtkWindow* w : toplevels()) list.push_back(describe(w, main_view));
      return responder.respond(answer(200, list));
    }
    // The per-run key, for cases that hand it to a frame or a window on purpose.
    if (path == "/key") return responder.respond(answer(200, json(windowshell::run_key_text(app.run_key()))));
    // The shell's resident memory (this process, the UI side), in KiB.
    if (path == "/rss") return responder.respond(answer(200, json(resident_kib())));
    if (path == "/calls") {
      std::lock_guard lock(calls->mutex);
      return responder.respond(answer(200, calls->list));
    }
    // Each helper returns true only once it has responded, which ends the handler.
    if (answer_pagescripts_probe(path, query, responder)) return;
    if (answer_menu_probe(app, path, query, responder)) return;
    if (answer_tray_probe(path, query, responder)) return;
    if (answer_run_probe(app, path, request, responder)) return;
    // What the keys did to the main web view: its zoom level and whether its
    // inspector shows.
    if (path == "/webview") {
      if (!main_view) return responder.respond(answer(404, {{"error", "no main web view"}}));
      WebKitWebView* view = WEBKIT_WEB_VIEW(main_view);
      // inspector is true only while the inspector has a web view of its own.
      WebKitWebInspector* inspector = webkit_web_view_get_inspector(view);
      return responder.respond(answer(200, {{"zoom", webkit_web_view_get_zoom_level(view)},
                                            {"inspector", webkit_web_inspector_get_web_view(inspector) != nullptr}}));
    }
    if (path == "/resize" || path == "/move") {
      // query["id"] inserts an empty value when the id is absent; that matches no window and gives
      // 404.
      GtkWindow* window = find_window(query["id"]);
      if (!window) return responder.respond(answer(404, {{"error", "no such window"}}));
      if (path == "/resize") {
        gtk_window_resize(window, std::stoi(query["width"]), std::stoi(query["height"]));
      } else {
        gtk_window_move(window, std::stoi(query["x"]), std::stoi(query["y"]));
      }
      return responder.respond(answer(200, {{"id", query["id"]}}));
    }
    // Sets the window's own flags as the toolkit holds them (each optional, 0 or 1),
    // for cases that read them back through the page's getters.
    if (path == "/window-flags") {
      GtkWindow* window = find_window(query["id"]);
      if (!window) return responder.respond(answer(404, {{"error", "no such window"}}));
      // A flag that is absent leaves its property as it is, and any value other than "1" means
      // false.
      auto flag = [&](const char* name) -> std::optional<bool> {
        auto it = query.find(name);
        if (it == query.end()) return std::nullopt;
        return it->second == "1";
      };
      if (auto on = flag("resizable")) gtk_window_set_resizable(window, *on);
      if (auto on = flag("deletable")) gtk_window_set_deletable(window, *on);
      if (auto on = flag("sensitive")) gtk_widget_set_sensitive(GTK_WIDGET(window), *on);
      return responder.respond(answer(200, {{"id", query["id"]}}));
    }
    // Reached only when neither this handler nor any of the helpers claimed the path.
    responder.respond(answer(404, {{"error", "unknown probe path " + path}}));
  });
}

}  // namespace appshell::e2e
