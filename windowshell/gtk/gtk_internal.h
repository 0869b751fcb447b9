#pragma once
// Declarations shared by the files of the GTK backend.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "windowshell/backend.h"
#include "windowshell/gtk/web_process/top_document_proof.h"

namespace appshell::windowshell::gtk {

class GtkBackend;

class GtkNativeWebview final : public NativeWebview {
 public:
  explicit GtkNativeWebview(WebKitWebView* view) : view_(view) {}
  void eval(const std::string& script) override;
  std::string url() const override;
  ViewId id() const override;
  Result<void> set_zoom(double level) override;
  Result<void> toggle_devtools() override;
  WebKitWebView* view() const { return view_; }

 private:
  WebKitWebView* view_;
  bool inspector_open_ = false;
};

// The WebKitWebView of one of this backend's web views; null for none.
inline WebKitWebView* view_of(const NativeWebview* native) {
  const auto* gtk = dynamic_cast<const GtkNativeWebview*>(native);
  return gtk ? gtk->view() : nullptr;
}

// A labelled window: a toplevel GtkWindow holding one WebKitWebView.
class GtkNativeWindow final : public NativeWindow {
 public:
  GtkNativeWindow(GtkBackend& backend, const WindowOptions& window_spec, WindowCallbacks callbacks);
  ~GtkNativeWindow() override;

  NativeWebview& webview() override { return webview_; }
  GtkWindow* gtk_window() const { return GTK_WINDOW(window_); }

  Result<PhysicalPosition> outer_position() override;
  Result<PhysicalSize> inner_size() override;
  Result<PhysicalSize> outer_size() override;
  Result<double> scale_factor() override;
  Result<std::string> title() override;
  Result<bool> is_fullscreen() override;
  Result<bool> is_minimized() override;
  Result<bool> is_maximized() override;
  Result<bool> is_decorated() override;
  Result<bool> is_resizable() override;
  Result<bool> is_visible() override;
  Result<bool> is_focused() override;
  Result<std::optional<Monitor>> current_monitor() override;

  Result<void> set_title(const std::string& title) override;
  Result<void> set_decorations(bool on) override;
  Result<void> set_resizable(bool on) override;
  Result<void> set_position(PhysicalPosition position) override;
  Result<void> set_size(PhysicalSize inner) override;
  Result<void> maximize() override;
  Result<void> unmaximize() override;
  Result<void> minimize() override;
  Result<void> unminimize() override;
  Result<void> set_fullscreen(bool on) override;
  Result<void> show() override;
  Result<void> hide() override;
  Result<void> set_focus() override;
  Result<void> close() override;

  Result<PhysicalPosition> inner_position() override;
  Result<bool> is_always_on_top() override;
  Result<bool> is_closable() override;
  Result<bool> is_maximizable() override;
  Result<bool> is_minimizable() override;
  Result<bool> is_enabled() override;
  Result<Theme> theme() override;

 private:
  static gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self);
  static gboolean on_property(GtkWidget*, GdkEventProperty* event, gpointer self);
  static gboolean report_settled(gpointer self);
  static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self);
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer self);

  double scale() const;
  void settle_later();

  GtkBackend& backend_;
  GtkWidget* window_ = nullptr;
  GtkNativeWebview webview_;
  WebKitUserContentManager* content_manager_ = nullptr;
  WindowCallbacks callbacks_;
  GdkWindowState state_ = GdkWindowState(0);
  bool keep_above_ = false;  // as set, until the window manager reports otherwise
  PhysicalPosition last_position_{};
  PhysicalSize last_size_{};
  bool configured_ = false;
  guint settle_source_ = 0;  // the pending report of position and size
  bool destroyed_ = false;
};

class GtkBackend final : public Backend {
 public:
  GtkBackend();
  ~GtkBackend() override;

  Result<void> init(BackendHost& host) override;
  void register_uri_scheme(const std::string& scheme, NativeSchemeHandler handler) override;
  Result<std::unique_ptr<NativeWindow>> create_window(const WindowOptions& window_spec, WindowCallbacks callbacks) override;
  std::vector<Monitor> monitors() override;
  Result<int> run(std::function<void()> ready) override;
  void quit(int code) override;
  bool post(std::function<void()> job) override;
  void choose_open(const NativeWebview* parent, const OpenDialogRequest& request, OpenDialogDone done) override;
  void choose_save(const NativeWebview* parent, const SaveDialogRequest& request, SaveDialogDone done) override;
  void show_message(const NativeWebview* parent, const MessageDialogRequest& request, MessageDialogDone done) override;

  void install_app_menu(ArrangedMenu menu, std::function<void()> quit) override;
  std::string application_name() override;
  Result<PhysicalPosition> cursor_position() override;
  Result<void> set_app_menu_bar(ArrangedMenu menu, MenuActivation activated) override;
  Result<void> set_window_menu_bar(NativeWindow& window, ArrangedMenu menu, MenuActivation activated) override;
  Result<void> popup_menu(NativeWindow& window, std::vector<ArrangedItem> items, std::optional<PhysicalPosition> at,
                          MenuActivation activated) override;
  // The application menu that windows show, or null; and who hears its page items.
  std::shared_ptr<const ArrangedMenu> app_menu() const { return app_menu_; }
  std::shared_ptr<const MenuActivation> app_activation() const { return app_activation_; }
  // The menu's Quit: the app's exit path.
  void quit_app();

  // The system tray (gtk_tray.cpp).
  Result<std::unique_ptr<NativeTray>> create_tray(const std::string& id, TrayCallbacks callbacks) override;
  Result<Bytes> tray_icon_png(const IconImage& image) override;

  WebKitWebContext* web_context() const { return context_; }
  BackendHost& host() { return *host_; }
  // While the loop runs: what web views report goes to the host.
  bool hosting() const { return host_ && !loop_done_; }
  const NativeWebview* native_for(WebKitWebView* view) const;
  void add_native_webview(WebKitWebView* view, const NativeWebview* native);
  void remove_native_webview(WebKitWebView* view);
  // Follows one web view, labelled or opened by a page: its top-level document's
  // messages go to the host, and its replaced documents and its end are reported.
  void follow_webview(WebKitWebView* view);
  // Every toplevel of the shell counts, the labelled windows and those pages opened.
  void window_opened() { ++open_windows_; }
  void window_closed();

 private:
  struct SchemeEntry;
  void apply_scheme(const std::string& scheme, const std::shared_ptr<NativeSchemeHandler>& handler);
  // Runs the posted jobs in order, as one idle source on the main loop.
  static gboolean run_jobs(gpointer self);
  // Once the loop is gone: refuses further posts and releases the queued jobs unrun.
  void close_jobs();

  BackendHost* host_ = nullptr;
  WebKitWebContext* context_ = nullptr;
  // Shared with the web processes only; checks the stamps of top-level documents.
  ProofSecret proof_secret_{};
  std::map<std::string, std::shared_ptr<NativeSchemeHandler>> schemes_;
  std::map<WebKitWebView*, const NativeWebview*> natives_;
  int open_windows_ = 0;
  int exit_code_ = 0;
  bool quit_requested_ = false;
  bool in_loop_ = false;
  bool loop_done_ = false;
  // Jobs posted for the main thread, and the idle source that runs them (while queued).
  std::mutex jobs_mutex_;
  std::deque<std::function<void()>> jobs_;
  GSource* jobs_source_ = nullptr;
  bool jobs_closed_ = false;
  std::shared_ptr<const ArrangedMenu> app_menu_;
  std::shared_ptr<const MenuActivation> app_activation_;
  std::function<void()> quit_app_;
  // Held from the first tray icon on: the tray library takes the shared connection
  // again on its own, and one dropped to nothing in between was seen half gone.
  GDBusConnection* session_bus_ = nullptr;
};

// `view` in a box under the place of `window`'s menu bar, which shows the application
// menu if one is installed (gtk_menu_bar.cpp).
GtkWidget* with_menu_bar(GtkBackend& backend, GtkWindow* window, WebKitWebView* view);

// A monitor as the shell reports it: its geometry in physical pixels.
Monitor monitor_of(GdkMonitor* monitor);

// Opens the window a page asked for (on allow), with its new web view.
GtkWidget* open_page_window(GtkBackend& backend, WebKitWebView* opener, WebKitNavigationAction* action,
                            std::function<NewWindowResponse(NewWindowRequest&&)> ask_policy);

}  // namespace appshell::windowshell::gtk
