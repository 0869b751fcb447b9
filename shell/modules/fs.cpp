#include "shell/modules/fs.h"

#include <fcntl.h>

#include <memory>
#include <utility>

#include "base/system/syscalls.h"
#include "shell/modules/module_args.h"
#include "windowshell/task_runtime.h"

namespace appshell::shell {

Result<void> write_text_file(const std::string& path, std::string_view contents) {
  Result<UniqueFd> fd = open_file(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (!fd) return Error{fd.error()};
  // A failed write closes the file as fd goes.
  if (Result<void> written = write_all(fd->get(), contents); !written) return written;
  // A full disk or a network file system may report the failure only here.
  return close_file(std::move(*fd));
}

Result<WriteTextFileArgs> write_text_file_arguments(const nlohmann::json& args) {
  Result<std::string> path = string_argument(args, "path", "write_text_file");
  if (!path) return Error{path.error()};
  Result<std::string> contents = string_argument(args, "contents", "write_text_file");
  if (!contents) return Error{contents.error()};
  return WriteTextFileArgs{std::move(*path), std::move(*contents)};
}

windowshell::Module make_fs_module() {
  windowshell::Module module;
  module.name = "fs";
  module.commands = [](windowshell::Invocation&& invocation) {
    if (invocation.module_command != "write_text_file") return false;
    Result<WriteTextFileArgs> args = write_text_file_arguments(invocation.json_args());
    if (!args) {
      invocation.call.reject_text(args.error());
      return true;
    }
    // A task is copyable; the call handle is not, so the task shares it.
    auto call = std::make_shared<windowshell::CallHandle>(std::move(invocation.call));
    windowshell::spawn_task([args = std::move(*args), call] {
      windowshell::settle_with(*call, write_text_file(args.path, args.contents));
    });
    return true;
  };
  return module;
}

}  // namespace appshell::shell
