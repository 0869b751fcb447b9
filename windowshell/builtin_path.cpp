// The built-in path module: the user's and the application's folders by the target
// table, and POSIX path texts taken apart and put together without the file system.
#include <filesystem>
#include <system_error>
#include <vector>

#include "windowshell/app.h"
#include "windowshell/base_directory.h"
#include "windowshell/builtin_modules.h"
#include "windowshell/command_args.h"
#include "windowshell/command_table.h"
#include "windowshell/posix_path.h"
#include "windowshell/target_platform.h"

#include "context/page_scripts.h"

namespace appshell::windowshell {

namespace {

using nlohmann::json;

// A missing argument is reported by args.missing. A value that is not an array, or any item that
// is not text, rejects the whole list with one message, so a partial list is never returned.
Result<std::vector<std::string>> string_list(const Args& args, std::string_view name) {
  const json* value = args.find(name);
  if (value == nullptr) return args.missing(name);
  if (!value->is_array()) return args.invalid(name, "expected a list of texts");
  std::vector<std::string> out;
  out.reserve(value->size());
  for (const json& item : *value) {
    if (!item.is_string()) return args.invalid(name, "expected a list of texts");
    out.push_back(item.get<std::string>());
  }
  return out;
}

// A command of one `path` text answered by `op`.
template <typename Op>
Command on_path(Op op) {
  // An inline command: a missing or non-text `path` is rejected, and otherwise the json that `op`
  // returns is the answer.
  return {RunOn::Inline, [op](Invocation inv) {
            Result<std::string> path = Args(inv).string("path");
            if (!path) return inv.call.reject_text(path.error());
            inv.call.resolve(op(*path));
          }};
}

}  // namespace

Module builtin_path_module() {
  Module module;
  module.name = "path";
  module.commands = {
      // A task: the user-dirs file may have to be read.
      {"resolve_directory", {RunOn::Task, [](Invocation inv) {
         const Args args(inv);
         // Two checks with one message: first that the argument is an int at all, then that it
         // lies between kFirstBaseDirectory and kLastBaseDirectory inclusive.
         Result<int> number = args.integer<int>("directory", "expected a folder number from 1 to 23");
         if (!number) return inv.call.reject_text(number.error());
         if (*number < kFirstBaseDirectory || *number > kLastBaseDirectory)
           return inv.call.reject_text(args.invalid("directory", "expected a folder number from 1 to 23").message);
         // Without an app, the identifier handed to process_directory_facts is empty text.
         const std::string identifier = inv.app ? inv.app->context().config.bundleId : std::string();
         settle_with(inv.call, resolve_base_directory(static_cast<BaseDirectory>(*number), target_platform(),
                                                      process_directory_facts(identifier)));
       }}},
      {"resolve", {RunOn::Inline, [](Invocation inv) {
         Result<std::vector<std::string>> paths = string_list(Args(inv), "paths");
         if (!paths) return inv.call.reject_text(paths.error());
         // The working folder is read only when a part is relative, and only as a text.
         bool relative = true;
         // `relative` stays true only while no part is absolute, and an empty list leaves it true.
         // For example, ["a", "/b"] gives false, so the working folder is not read.
         for (const std::string& part : *paths) relative = relative && !posix_path::is_absolute(part);
         std::string current;
         if (relative) {
           std::error_code error;
           const std::filesystem::path folder = std::filesystem::current_path(error);
           if (error) return inv.call.reject_text("cannot read the working folder: " + error.message());
           // When the folder is not read, `current` stays empty and resolve gets empty text.
           current = folder.string();
         }
         inv.call.resolve(posix_path::resolve(*paths, current));
       }}},
      {"join", {RunOn::Inline, [](Invocation inv) {
         Result<std::vector<std::string>> paths = string_list(Args(inv), "paths");
         if (!paths) return inv.call.reject_text(paths.error());
         inv.call.resolve(posix_path::join(*paths));
       }}},
      {"normalize", on_path([](const std::string& p) { return json(posix_path::normalize(p)); })},
      {"dirname", on_path([](const std::string& p) { return json(posix_path::dirname(p)); })},
      {"extname", on_path([](const std::string& p) { return json(posix_path::extname(p)); })},
      {"is_absolute", on_path([](const std::string& p) { return json(posix_path::is_absolute(p)); })},
      {"basename", {RunOn::Inline, [](Invocation inv) {
         const Args args(inv);
         Result<std::string> path = args.string("path");
         if (!path) return inv.call.reject_text(path.error());
         Result<std::optional<std::string>> ext = args.optional_string("ext");
         if (!ext) return inv.call.reject_text(ext.error());
         // An absent `ext` passes nullopt, while a present one passes a view of the text held in
         // `ext`, which outlives the call.
         inv.call.resolve(posix_path::basename(*path, *ext ? std::optional<std::string_view>(**ext) : std::nullopt));
       }}},
  };
  // The page script is attached only when one named builtin_path is found.
  if (const auto* script = context::find_page_script("builtin_path")) module.page_script = script->text;
  return module;
}

}  // namespace appshell::windowshell
