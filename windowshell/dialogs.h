#pragma once
// What a native file chooser or message box is asked, as the backend shows it
// (Backend::choose_open, choose_save, show_message).
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace appshell::windowshell {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot: "png"
};

// What open and save have in common.
struct FileDialogRequest {
  std::optional<std::string> title;
  std::optional<std::string> default_path;  // a folder to start in, or a file to preselect
  std::vector<FileFilter> filters;
};

struct OpenDialogRequest : FileDialogRequest {
  bool multiple = false;
  bool directory = false;
};

struct SaveDialogRequest : FileDialogRequest {};

enum class MessageKind { Info, Warning, Error };
enum class MessageButtons { Ok, OkCancel, YesNo };

struct MessageDialogRequest {
  std::string message;
  std::optional<std::string> title;
  MessageKind kind = MessageKind::Info;
  MessageButtons buttons = MessageButtons::Ok;
  // Labels that replace the standard ones of the first and second button.
  std::optional<std::string> ok_label;
  std::optional<std::string> cancel_label;
};

// The chosen paths, or none when the user cancelled.
using OpenDialogDone = std::function<void(std::optional<std::vector<std::string>>)>;
// The chosen path, or none when the user cancelled.
using SaveDialogDone = std::function<void(std::optional<std::string>)>;
// True when the first button (OK or Yes) was chosen.
using MessageDialogDone = std::function<void(bool)>;

}  // namespace appshell::windowshell
