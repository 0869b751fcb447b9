#pragma once
// Native file choosers and message boxes of the GTK backend. Main thread only; each
// shows its dialog without blocking and calls `done` once, on the main thread,
// when the user has answered.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "windowshell/window.h"

namespace appshell::windowshell::gtk {

struct FileChooserOptions {
  enum class Action { Open, OpenFolder, Save };
  Action action = Action::Open;
  std::optional<std::string> title;
  std::optional<std::string> default_path;  // a folder to start in, or a file to preselect
  std::vector<std::pair<std::string, std::vector<std::string>>> filters;  // name, extensions
  bool multiple = false;
};

// `parent` may be null; otherwise the dialog is modal for the parent's window.
// `done` receives the chosen paths, or none when the user cancelled.
void show_file_chooser(const Webview* parent, const FileChooserOptions& options,
                       std::function<void(std::optional<std::vector<std::string>>)> done);

struct MessageBoxOptions {
  enum class Kind { Info, Warning, Error };
  enum class Buttons { Ok, OkCancel, YesNo };
  std::string message;
  std::optional<std::string> title;
  Kind kind = Kind::Info;
  Buttons buttons = Buttons::Ok;
  std::optional<std::string> ok_label;
  std::optional<std::string> cancel_label;
};

// `done` receives true when the first button (OK or Yes) was chosen.
void show_message_box(const Webview* parent, const MessageBoxOptions& options, std::function<void(bool)> done);

}  // namespace appshell::windowshell::gtk
