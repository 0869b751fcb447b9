#pragma once
// The "dialog" module: native file choosers and message boxes. The module reads
// the page's arguments and shapes the answers; the App's backend shows the dialogs
// on the main thread.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "windowshell/dialogs.h"
#include "windowshell/module.h"

namespace appshell::shell {

using windowshell::FileFilter;
using windowshell::MessageButtons;
using windowshell::MessageDialogRequest;
using windowshell::MessageKind;
using windowshell::OpenDialogRequest;
using windowshell::SaveDialogRequest;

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

struct DialogModuleOptions {
  std::string page_script;  // the page's alert and confirm
};

// "open", "save" and "message", each on the main thread.
windowshell::Module make_dialog_module(DialogModuleOptions options);

}  // namespace appshell::shell
