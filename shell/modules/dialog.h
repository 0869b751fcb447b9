#pragma once
// The "dialog" module: native file choosers and message boxes. The module reads
// the page's arguments and shapes the answers; a backend of the window shell's
// toolkit shows the dialogs on the main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "windowshell/module.h"

namespace appshell::windowshell {
class Webview;
}

namespace appshell::shell {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot: "png"
};

struct OpenDialogRequest {
  std::optional<std::string> title;
  std::optional<std::string> default_path;
  std::vector<FileFilter> filters;
  bool multiple = false;
  bool directory = false;
};

struct SaveDialogRequest {
  std::optional<std::string> title;
  std::optional<std::string> default_path;
  std::vector<FileFilter> filters;
};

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

// "open" and "save" take { options: { title, defaultPath, filters, multiple, directory } }.
Result<OpenDialogRequest> open_dialog_request(const nlohmann::json& args);
Result<SaveDialogRequest> save_dialog_request(const nlohmann::json& args);
// "message" takes { message, title, kind: "info" | "warning" | "error", buttons:
// "Ok" | "OkCancel" | "YesNo" | { ok, cancel } }.
Result<MessageDialogRequest> message_dialog_request(const nlohmann::json& args);

// The page's answers: null when the user cancelled; a path, or a list of paths
// for a multiple choice.
nlohmann::json open_dialog_answer(const OpenDialogRequest& request,
                                  const std::optional<std::vector<std::string>>& chosen);
nlohmann::json save_dialog_answer(const std::optional<std::string>& chosen);

// Shows the dialogs. Every call comes on the main thread and calls its `done`
// once, on the main thread, when the user has answered. `parent` is the calling
// web view (may be null): the dialog belongs to its window.
class DialogBackend {
 public:
  virtual ~DialogBackend() = default;
  virtual void choose_open(const std::shared_ptr<windowshell::Webview>& parent, const OpenDialogRequest& request,
                           std::function<void(std::optional<std::vector<std::string>>)> done) = 0;
  virtual void choose_save(const std::shared_ptr<windowshell::Webview>& parent, const SaveDialogRequest& request,
                           std::function<void(std::optional<std::string>)> done) = 0;
  // `done` receives true when the first button (OK or Yes) was chosen.
  virtual void show_message(const std::shared_ptr<windowshell::Webview>& parent,
                            const MessageDialogRequest& request, std::function<void(bool)> done) = 0;
};

struct DialogModuleOptions {
  std::shared_ptr<DialogBackend> backend;
  std::string page_script;  // the page's alert and confirm
};

// "open", "save" and "message", each on the main thread.
windowshell::Module make_dialog_module(DialogModuleOptions options);

}  // namespace appshell::shell
