#include "shell/modules/dialog.h"

#include <utility>

#include "shell/modules/module_args.h"
#include "windowshell/app.h"

namespace appshell::shell {
namespace {

const nlohmann::json& options_of(const nlohmann::json& args) {
  static const nlohmann::json kNone = nlohmann::json::object();
  if (!args.is_object()) return kNone;
  const auto found = args.find("options");
  return found == args.end() || found->is_null() ? kNone : *found;
}

Result<std::vector<FileFilter>> filters_of(const nlohmann::json& options, std::string_view command) {
  std::vector<FileFilter> filters;
  const auto found = options.find("filters");
  if (found == options.end() || found->is_null()) return filters;
  const std::string_view expected = "expected a list of { name, extensions }";
  if (!found->is_array()) return Error{invalid_argument_text("filters", command, expected)};
  for (const nlohmann::json& item : *found) {
    if (!item.is_object()) return Error{invalid_argument_text("filters", command, expected)};
    FileFilter filter;
    const auto name = item.find("name");
    if (name != item.end() && !name->is_string()) return Error{invalid_argument_text("filters", command, expected)};
    if (name != item.end()) filter.name = name->get<std::string>();
    const auto extensions = item.find("extensions");
    if (extensions == item.end() || !extensions->is_array()) {
      return Error{invalid_argument_text("filters", command, expected)};
    }
    for (const nlohmann::json& extension : *extensions) {
      if (!extension.is_string()) return Error{invalid_argument_text("filters", command, expected)};
      filter.extensions.push_back(extension.get<std::string>());
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

template <typename Request>
Result<Request> common_request(const nlohmann::json& options, std::string_view command) {
  if (!options.is_object()) return Error{invalid_argument_text("options", command, "expected an object")};
  Request request;
  Result<std::optional<std::string>> title = optional_string_argument(options, "title", command);
  if (!title) return Error{title.error()};
  Result<std::optional<std::string>> path = optional_string_argument(options, "defaultPath", command);
  if (!path) return Error{path.error()};
  Result<std::vector<FileFilter>> filters = filters_of(options, command);
  if (!filters) return Error{filters.error()};
  request.title = std::move(*title);
  request.default_path = std::move(*path);
  request.filters = std::move(*filters);
  return request;
}

// The backend's `done` must be copyable; the call handle is not.
using SharedCall = std::shared_ptr<windowshell::CallHandle>;

// Read on the main thread: null once the web view is gone.
const windowshell::NativeWebview* native_of(const std::shared_ptr<windowshell::Webview>& webview) {
  return webview ? webview->native() : nullptr;
}

}  // namespace

Result<OpenDialogRequest> open_dialog_request(const nlohmann::json& args) {
  const nlohmann::json& options = options_of(args);
  Result<OpenDialogRequest> request = common_request<OpenDialogRequest>(options, "open");
  if (!request) return request;
  Result<bool> multiple = optional_bool_argument(options, "multiple", "open", false);
  if (!multiple) return Error{multiple.error()};
  Result<bool> directory = optional_bool_argument(options, "directory", "open", false);
  if (!directory) return Error{directory.error()};
  request->multiple = *multiple;
  request->directory = *directory;
  return request;
}

Result<SaveDialogRequest> save_dialog_request(const nlohmann::json& args) {
  return common_request<SaveDialogRequest>(options_of(args), "save");
}

Result<MessageDialogRequest> message_dialog_request(const nlohmann::json& args) {
  MessageDialogRequest request;
  Result<std::string> message = string_argument(args, "message", "message");
  if (!message) return Error{message.error()};
  request.message = std::move(*message);
  Result<std::optional<std::string>> title = optional_string_argument(args, "title", "message");
  if (!title) return Error{title.error()};
  request.title = std::move(*title);

  Result<std::optional<std::string>> kind = optional_string_argument(args, "kind", "message");
  if (!kind) return Error{kind.error()};
  if (kind->has_value()) {
    if (**kind == "info") {
      request.kind = MessageKind::Info;
    } else if (**kind == "warning") {
      request.kind = MessageKind::Warning;
    } else if (**kind == "error") {
      request.kind = MessageKind::Error;
    } else {
      return Error{invalid_argument_text("kind", "message", "expected \"info\", \"warning\" or \"error\"")};
    }
  }

  const std::string_view expected = "expected \"Ok\", \"OkCancel\", \"YesNo\" or { ok, cancel }";
  const auto buttons = args.find("buttons");
  if (buttons == args.end() || buttons->is_null()) return request;
  if (buttons->is_string()) {
    const std::string& name = buttons->get_ref<const std::string&>();
    if (name == "Ok") {
      request.buttons = MessageButtons::Ok;
    } else if (name == "OkCancel") {
      request.buttons = MessageButtons::OkCancel;
    } else if (name == "YesNo") {
      request.buttons = MessageButtons::YesNo;
    } else {
      return Error{invalid_argument_text("buttons", "message", expected)};
    }
    return request;
  }
  if (!buttons->is_object()) return Error{invalid_argument_text("buttons", "message", expected)};
  Result<std::optional<std::string>> ok = optional_string_argument(*buttons, "ok", "message");
  Result<std::optional<std::string>> cancel = optional_string_argument(*buttons, "cancel", "message");
  if (!ok || !cancel) return Error{invalid_argument_text("buttons", "message", expected)};
  request.ok_label = std::move(*ok);
  request.cancel_label = std::move(*cancel);
  request.buttons = request.cancel_label ? MessageButtons::OkCancel : MessageButtons::Ok;
  return request;
}

nlohmann::json open_dialog_answer(const OpenDialogRequest& request,
                                  const std::optional<std::vector<std::string>>& chosen) {
  if (!chosen || chosen->empty()) return nullptr;
  if (request.multiple) return *chosen;
  return chosen->front();
}

nlohmann::json save_dialog_answer(const std::optional<std::string>& chosen) {
  if (!chosen) return nullptr;
  return *chosen;
}

windowshell::Module make_dialog_module(DialogModuleOptions options) {
  windowshell::Module module;
  module.name = "dialog";
  module.page_script = std::move(options.page_script);
  if (!options.run_on_main) {
    // A job that cannot be posted is released unrun; its call is then answered
    // with the dropped-call text.
    options.run_on_main = [](windowshell::App* app, std::function<void()> job) {
      if (app != nullptr) app->post_to_main(std::move(job));
    };
  }
  module.commands = [run_on_main = std::move(options.run_on_main)](windowshell::Invocation&& invocation) {
    const std::string& command = invocation.module_command;
    if (command != "open" && command != "save" && command != "message") return false;
    const nlohmann::json& args = invocation.json_args();
    auto call = std::make_shared<windowshell::CallHandle>(std::move(invocation.call));
    std::shared_ptr<windowshell::Webview> parent = invocation.webview;

    if (command == "open") {
      Result<OpenDialogRequest> request = open_dialog_request(args);
      if (!request) {
        call->reject_text(request.error());
        return true;
      }
      run_on_main(invocation.app, [app = invocation.app, parent, call, request = std::move(*request)] {
        app->backend().choose_open(native_of(parent), request,
                                   [call, request](std::optional<std::vector<std::string>> chosen) {
                                     call->resolve(open_dialog_answer(request, chosen));
                                   });
      });
    } else if (command == "save") {
      Result<SaveDialogRequest> request = save_dialog_request(args);
      if (!request) {
        call->reject_text(request.error());
        return true;
      }
      run_on_main(invocation.app, [app = invocation.app, parent, call, request = std::move(*request)] {
        app->backend().choose_save(native_of(parent), request, [call](std::optional<std::string> chosen) {
          call->resolve(save_dialog_answer(chosen));
        });
      });
    } else {
      Result<MessageDialogRequest> request = message_dialog_request(args);
      if (!request) {
        call->reject_text(request.error());
        return true;
      }
      run_on_main(invocation.app, [app = invocation.app, parent, call, request = std::move(*request)] {
        app->backend().show_message(native_of(parent), request, [call](bool first) { call->resolve(first); });
      });
    }
    return true;
  };
  return module;
}

}  // namespace appshell::shell
