/*
 * Gives the page one file command, write_text_file. It reads a path and a text from the command's
 * arguments and replaces that file's contents on a worker task, then settles the call with the
 * write's result.
 */
#include "shell/modules/fs.h"

#include <fcntl.h>

#include <utility>

#include "base/system/syscalls.h"
#include "windowshell/command_args.h"

namespace appshell::shell {

Result<void> write_text_file(const std::string& path, std::string_view contents) {
  // O_TRUNC cuts an existing file to zero length before writing. The 0666 mode is narrowed by the
  // process umask, and O_CLOEXEC keeps the descriptor out of child processes.
  Result<UniqueFd> fd = open_file(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (!fd) return Error{fd.error()};
  // A failed write closes the file as fd goes.
  if (Result<void> written = write_all(fd->get(), contents); !written) return written;
  // A full disk or a network file system may report the failure only here.
  return close_file(std::move(*fd));
}

Result<WriteTextFileArgs> write_text_file_arguments(const nlohmann::json& args) {
  const windowshell::Args read(args, "write_text_file");
  Result<std::string> path = read.string("path");
  if (!path) return Error{path.error()};
  Result<std::string> contents = read.string("contents");
  if (!contents) return Error{contents.error()};
  return WriteTextFileArgs{std::move(*path), std::move(*contents)};
}

windowshell::Module make_fs_module() {
  windowshell::Module module;
  module.name = "fs";
  // RunOn::Task keeps the blocking write off the main thread; bad arguments reject the call before
  // any file is touched.
  module.commands["write_text_file"] = {windowshell::RunOn::Task, [](windowshell::Invocation invocation) {
    Result<WriteTextFileArgs> args = write_text_file_arguments(invocation.json_args());
    if (!args) return invocation.call.reject_text(args.error());
    windowshell::settle_with(invocation.call, write_text_file(args->path, args->contents));
  }};
  return module;
}

}  // namespace appshell::shell
