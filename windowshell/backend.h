#pragma once
// The interface between the platform-neutral core and a platform backend (GTK +
// WebKitGTK here; a macOS backend would implement the same). No toolkit type appears
// here. Unless said otherwise every member is called on the main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "context/application_context.h"
#include "base/result.h"
#include "windowshell/dialogs.h"
#include "windowshell/menu_arrangement.h"
#include "windowshell/geometry.h"
#include "windowshell/icon_image.h"
#include "windowshell/native_tray.h"
#include "windowshell/scheme.h"
#include "windowshell/theme.h"
#include "windowshell/window_builder.h"

namespace appshell::windowshell {

// Committed: a new document has replaced the old one (its start-up scripts run next).
enum class PageLoad { Started, Committed, Finished };

class NativeWebview {
 public:
  virtual ~NativeWebview() = default;
  virtual void eval(const std::string& script) = 0;
  virtual std::string url() const = 0;
  virtual ViewId id() const = 0;
  virtual Result<void> set_zoom(double level) = 0;
  virtual Result<void> toggle_devtools() = 0;
};

class NativeWindow {
 public:
  virtual ~NativeWindow() = default;
  virtual NativeWebview& webview() = 0;

  virtual Result<PhysicalPosition> outer_position() = 0;
  virtual Result<PhysicalSize> inner_size() = 0;
  virtual Result<PhysicalSize> outer_size() = 0;
  virtual Result<double> scale_factor() = 0;
  virtual Result<std::string> title() = 0;
  virtual Result<bool> is_fullscreen() = 0;
  virtual Result<bool> is_minimized() = 0;
  virtual Result<bool> is_maximized() = 0;
  virtual Result<bool> is_decorated() = 0;
  virtual Result<bool> is_resizable() = 0;
  virtual Result<bool> is_visible() = 0;
  virtual Result<bool> is_focused() = 0;
  virtual Result<std::optional<Monitor>> current_monitor() = 0;

  virtual Result<void> set_title(const std::string& title) = 0;
  virtual Result<void> set_decorations(bool on) = 0;
  virtual Result<void> set_resizable(bool on) = 0;
  virtual Result<void> set_position(PhysicalPosition position) = 0;
  virtual Result<void> set_size(PhysicalSize inner) = 0;
  virtual Result<void> maximize() = 0;
  virtual Result<void> unmaximize() = 0;
  virtual Result<void> minimize() = 0;
  virtual Result<void> unminimize() = 0;
  virtual Result<void> set_fullscreen(bool on) = 0;
  virtual Result<void> show() = 0;
  virtual Result<void> hide() = 0;
  virtual Result<void> set_focus() = 0;
  // Asks the window to close, as its close button does.
  virtual Result<void> close() = 0;

  // The window's state as the page's getters read it.
  // The origin of the window's content (inside its frame), in physical pixels.
  virtual Result<PhysicalPosition> inner_position() = 0;
  virtual Result<bool> is_always_on_top() = 0;
  // Whether the desktop offers the user to close, maximize or minimize the window.
  virtual Result<bool> is_closable() = 0;
  virtual Result<bool> is_maximizable() = 0;
  virtual Result<bool> is_minimizable() = 0;
  // Whether the window takes the user's input.
  virtual Result<bool> is_enabled() = 0;
  // The look that the desktop asks this window for.
  virtual Result<Theme> theme() = 0;
};

// What the backend reports about one labelled window and its web view.
struct WindowCallbacks {
  std::function<void(PhysicalPosition)> moved;
  std::function<void(PhysicalSize)> resized;
  std::function<void()> close_requested;  // the close goes ahead; nothing holds it
  std::function<void()> destroyed;
  std::function<void(PageLoad, const std::string& url)> page_load;
  // A new-window request of the web view's pages; features are known when this runs.
  std::function<NewWindowResponse(NewWindowRequest&&)> new_window;
};

struct WebviewOptions {
  std::string label;
  std::string url;  // the start page
  std::vector<std::string> startup_scripts;  // document start, top-level documents only, in order
};

struct WindowOptions {
  WindowBuilder builder;
  WebviewOptions webview;
  context::WindowIcon icon;
};

// The core's side, called by the backend.
class BackendHost {
 public:
  virtual ~BackendHost() = default;
  // Every window the backend made (labelled ones and those that pages opened) is gone.
  virtual void last_window_closed() = 0;
  // Maps a backend web view to its labelled core web view; null for others.
  virtual std::shared_ptr<Webview> find_webview(const NativeWebview* native) = 0;
  // A message posted to the handler named `handler` by the top-level document of a
  // web view: `from` is the labelled one, null for a window a page opened.
  virtual void deliver_message(const std::string& handler, ScriptMessage&& message,
                               const NativeWebview* from) = 0;
  // The document of web view `view` (any, labelled or not) has been replaced, or the
  // view is going away: what it left waiting goes.
  virtual void document_gone(ViewId view) = 0;
};

// A scheme handler as the backend calls it: the request's web view is still the
// backend's; the core maps it to its own.
using NativeSchemeHandler =
    std::function<void(SchemeRequest&&, SchemeResponder&&, const NativeWebview* from)>;

class Backend {
 public:
  virtual ~Backend() = default;
  // Connects to the display; an error when there is none.
  virtual Result<void> init(BackendHost& host) = 0;
  virtual void register_uri_scheme(const std::string& scheme, NativeSchemeHandler handler) = 0;
  virtual Result<std::unique_ptr<NativeWindow>> create_window(const WindowOptions& window_spec,
                                                              WindowCallbacks callbacks) = 0;
  virtual std::vector<Monitor> monitors() = 0;
  // Runs the event loop on the calling (main) thread; `ready` runs once as the loop's
  // first job. Answers the exit code given to quit().
  virtual Result<int> run(std::function<void()> ready) = 0;
  virtual void quit(int code) = 0;
  // Any thread. Queues `job` for the main thread; false when the loop is gone (the
  // job is then released without running).
  virtual bool post(std::function<void()> job) = 0;

  // Native dialogs. Each shows its dialog without blocking and calls `done` once, on
  // the main thread, when the user has answered. `parent` is the calling web view, or
  // null: the dialog then belongs to no window.
  virtual void choose_open(const NativeWebview* parent, const OpenDialogRequest& request, OpenDialogDone done) = 0;
  virtual void choose_save(const NativeWebview* parent, const SaveDialogRequest& request, SaveDialogDone done) = 0;
  virtual void show_message(const NativeWebview* parent, const MessageDialogRequest& request,
                            MessageDialogDone done) = 0;

  // The application menu, as this platform arranges it; shown in the windows made
  // after it. Its Quit runs `quit`, the app's exit path. Without an override the
  // platform shows no menu.
  virtual void install_app_menu(ArrangedMenu menu, std::function<void()> quit) {
    (void)menu;
    (void)quit;
  }
  // The name under which the system knows the running application; empty for none.
  virtual std::string application_name() { return {}; }

  // The pointer's place on the screen, in physical pixels of the monitor list's
  // coordinates.
  virtual Result<PhysicalPosition> cursor_position() = 0;

  // ---- menus that pages make ----
  // Each reports the choice of a page item to `activated`, by the item's id. Without
  // an override the platform shows none of them and says so.
  // Shows `menu` in place of the application menu: in every labelled window but those
  // given a menu of their own, and in the windows made after it.
  virtual Result<void> set_app_menu_bar(ArrangedMenu menu, MenuActivation activated) {
    (void)menu;
    (void)activated;
    return Error{"this platform shows no menu bar"};
  }
  // Shows `menu` in `window` only, in place of what it showed.
  virtual Result<void> set_window_menu_bar(NativeWindow& window, ArrangedMenu menu, MenuActivation activated) {
    (void)window;
    (void)menu;
    (void)activated;
    return Error{"this platform shows no menu bar"};
  }
  // Pops `items` up over `window`, at `at` in its content (physical pixels from its
  // top-left corner), or at the pointer when `at` is not given.
  virtual Result<void> popup_menu(NativeWindow& window, std::vector<ArrangedItem> items,
                                  std::optional<PhysicalPosition> at, MenuActivation activated) {
    (void)window;
    (void)items;
    (void)at;
    (void)activated;
    return Error{"this platform shows no pop-up menus"};
  }

  // ---- The system tray ----
  // A new icon in the desktop's tray, not yet shown (set_visible shows it); `id` is
  // unique in the process. Without an override the platform has no tray.
  virtual Result<std::unique_ptr<NativeTray>> create_tray(const std::string& id, TrayCallbacks callbacks) {
    (void)id;
    (void)callbacks;
    return Error{"this platform has no system tray"};
  }
  // `image` as the bytes of a PNG file, for the files that tray icons show; an error
  // text when the image cannot be read.
  virtual Result<Bytes> tray_icon_png(const IconImage& image) {
    (void)image;
    return Error{"this platform has no system tray"};
  }
};

}  // namespace appshell::windowshell
