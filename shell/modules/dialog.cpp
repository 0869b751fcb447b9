/*
 * Turns a page's JSON arguments for the open, save and message commands into typed dialog
 * requests, and turns the backend's choices back into JSON answers. Each command in
 * make_dialog_module parses its arguments first and rejects the call with the error text if they
 * are bad. Otherwise it hands the request to the App's backend with a callback that resolves the
 * call. Parsing stops at the first bad argument; open and save share title, defaultPath and
 * filters through common_request.
 */
#include "shell/modules/dialog.h"

#include <memory>
#include <utility>

#include "windowshell/app.h"
#include "windowshell/command_args.h"

namespace appshell::shell {
namespace {

using windowshell::Args;

// "options", absent or null: no options.
Result<Args> options_of(const nlohmann::json& args, std::string_view command) {
  // One shared empty object stands in for absent options, so every option then reads as absent and
  // open and save fall back to their defaults.
  static const nlohmann::json kNone = nlohmann::json::object();
  const Args read(args, command);
  if (read.find("options") == nullptr) return Args(kNone, command);
  return read.object("options");
}

Result<std::vector<FileFilter>> filters_of(const Args& options) {
  std::vector<FileFilter> filters;
  const nlohmann::json* found = options.find("filters");
  if (found == nullptr) return filters;
  // The error is built once before the loop, so any shape fault anywhere in the list gives the
  // same text. For example, [{"extensions": ["png"]}] yields one filter with its name unset, while
  // [{"name": null, "extensions": []}] fails, because a present name must be a string.
  const Error malformed = options.invalid("filters", "expected a list of { name, extensions }");
  if (!found->is_array()) return malformed;
  for (const nlohmann::json& item : *found) {
    if (!item.is_object()) return malformed;
    FileFilter filter;
    const auto name = item.find("name");
    if (name != item.end() && !name->is_string()) return malformed;
    if (name != item.end()) filter.name = name->get<std::string>();
    const auto extensions = item.find("extensions");
    // extensions is required; an empty list is accepted and adds a filter with no extensions.
    if (extensions == item.end() || !extensions->is_array()) return malformed;
    for (const nlohmann::json& extension : *extensions) {
      if (!extension.is_string()) return malformed;
      filter.extensions.push_back(extension.get<std::string>());
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

template <typename Request>
Result<Request> common_request(const Args& options) {
  // All three options are read before any field is set, so the first failing one returns its own
  // error and no half-filled request is returned.
  Request request;
  Result<std::optional<std::string>> title = options.optional_string("title");
  if (!title) return Error{title.error()};
  Result<std::optional<std::string>> path = options.optional_string("defaultPath");
  if (!path) return Error{path.error()};
  Result<std::vector<FileFilter>> filters = filters_of(options);
  if (!filters) return Error{filters.error()};
  request.title = std::move(*title);
  request.default_path = std::move(*path);
  request.filters = std::move(*filters);
  return request;
}

// Read on the main thread: null once the web view is gone.
const windowshell::NativeWebview* native_of(const std::shared_ptr<windowshell::Webview>& webview) {
  return webview ? webview->native() : nullptr;
}

}  // namespace

Result<OpenDialogRequest> open_dialog_request(const nlohmann::json& args) {
  Result<Args> options = options_of(args, "open");
  if (!options) return Error{options.error()};
  Result<OpenDialogRequest> request = common_request<OpenDialogRequest>(*options);
  // A failure from common_request is returned as it stands, already typed as an open request
  // result.
  if (!request) return request;
  Result<bool> multiple = options->optional_boolean("multiple", false);
  if (!multiple) return Error{multiple.error()};
  Result<bool> directory = options->optional_boolean("directory", false);
  if (!directory) return Error{directory.error()};
  request->multiple = *multiple;
  request->directory = *directory;
  return request;
}

Result<SaveDialogRequest> save_dialog_request(const nlohmann::json& args) {
  Result<Args> options = options_of(args, "save");
  if (!options) return Error{options.error()};
  return common_request<SaveDialogRequest>(*options);
}

Result<MessageDialogRequest> message_dialog_request(const nlohmann::json& args) {
  const Args read(args, "message");
  MessageDialogRequest request;
  Result<std::string> message = read.string("message");
  if (!message) return Error{message.error()};
  request.message = std::move(*message);
  Result<std::optional<std::string>> title = read.optional_string("title");
  if (!title) return Error{title.error()};
  request.title = std::move(*title);

  // An absent kind leaves the request's default; any text other than the three names is rejected.
  Result<std::optional<std::string>> kind = read.optional_string("kind");
  if (!kind) return Error{kind.error()};
  if (kind->has_value()) {
    if (**kind == "info") {
      request.kind = MessageKind::Info;
    } else if (**kind == "warning") {
      request.kind = MessageKind::Warning;
    } else if (**kind == "error") {
      request.kind = MessageKind::Error;
    } else {
      return read.invalid("kind", "expected \"info\", \"warning\" or \"error\"");
    }
  }

  const Error malformed = read.invalid("buttons", "expected \"Ok\", \"OkCancel\", \"YesNo\" or { ok, cancel }");
  const nlohmann::json* buttons = read.find("buttons");
  if (buttons == nullptr) return request;
  if (buttons->is_string()) {
    const std::string& name = buttons->get_ref<const std::string&>();
    if (name == "Ok") {
      request.buttons = MessageButtons::Ok;
    } else if (name == "OkCancel") {
      request.buttons = MessageButtons::OkCancel;
    } else if (name == "YesNo") {
      request.buttons = MessageButtons::YesNo;
    } else {
      return malformed;
    }
    return request;
  }
  if (!buttons->is_object()) return malformed;
  // The labels object is read as its own argument set, still naming the message command in its
  // errors.
  const Args labels(*buttons, "message");
  Result<std::optional<std::string>> ok = labels.optional_string("ok");
  Result<std::optional<std::string>> cancel = labels.optional_string("cancel");
  // A label of the wrong type reports the general buttons error, not the label's own text.
  if (!ok || !cancel) return malformed;
  request.ok_label = std::move(*ok);
  request.cancel_label = std::move(*cancel);
  // The cancel label alone decides the button set: {"ok": "Save"} gives Ok with that label, while
  // {"cancel": "Back"} gives OkCancel with only the cancel label set.
  request.buttons = request.cancel_label ? MessageButtons::OkCancel : MessageButtons::Ok;
  return request;
}

nlohmann::json open_dialog_answer(const OpenDialogRequest& request,
                                  const std::optional<std::vector<std::string>>& chosen) {
  // Cancelling and an empty choice both answer null. With multiple set, the whole list is
  // returned; otherwise only the first path is, so ["a", "b"] answers "a".
  if (!chosen || chosen->empty()) return nullptr;
  if (request.multiple) return *chosen;
  return chosen->front();
}

nlohmann::json save_dialog_answer(const std::optional<std::string>& chosen) {
  // A cancelled save answers null; a chosen one answers the path text.
  if (!chosen) return nullptr;
  return *chosen;
}

windowshell::Module make_dialog_module(DialogModuleOptions options) {
  windowshell::Module module;
  module.name = "dialog";
  module.page_script = std::move(options.page_script);
  // Each dialog runs on the main thread, shown by the App's backend.
  using windowshell::Invocation;
  using windowshell::RunOn;
  module.commands["open"] = {RunOn::MainThread, [](Invocation inv) {
    Result<OpenDialogRequest> request = open_dialog_request(inv.json_args());
    if (!request) return inv.call.reject_text(request.error());
    // The call handle moves into a shared_ptr so the completion lambda can be copied, as
    // std::function needs, while every copy resolves the one call. The request is captured by
    // value because open_dialog_answer still needs its multiple flag when the backend answers.
    auto call = std::make_shared<windowshell::CallHandle>(std::move(inv.call));
    inv.app->backend().choose_open(native_of(inv.webview), *request,
                                   [call, request = *request](std::optional<std::vector<std::string>> chosen) {
                                     call->resolve(open_dialog_answer(request, chosen));
                                   });
  }};
  module.commands["save"] = {RunOn::MainThread, [](Invocation inv) {
    Result<SaveDialogRequest> request = save_dialog_request(inv.json_args());
    if (!request) return inv.call.reject_text(request.error());
    auto call = std::make_shared<windowshell::CallHandle>(std::move(inv.call));
    inv.app->backend().choose_save(native_of(inv.webview), *request, [call](std::optional<std::string> chosen) {
      call->resolve(save_dialog_answer(chosen));
    });
  }};
  module.commands["message"] = {RunOn::MainThread, [](Invocation inv) {
    Result<MessageDialogRequest> request = message_dialog_request(inv.json_args());
    if (!request) return inv.call.reject_text(request.error());
    auto call = std::make_shared<windowshell::CallHandle>(std::move(inv.call));
    inv.app->backend().show_message(native_of(inv.webview), *request, [call](bool first) { call->resolve(first); });
  }};
  return module;
}

}  // namespace appshell::shell
