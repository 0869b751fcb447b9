#include "shell/module_fs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <utility>

#include "shell/loopback_os_error.h"
#include "shell/module_args.h"
#include "windowshell/task_runtime.h"

namespace appshell::shell {

Result<void> write_text_file(const std::string& path, std::string_view contents) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Error{os_error_text(errno)};

  // write may take less than it is given; go on until every byte is out.
  const char* next = contents.data();
  std::size_t left = contents.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, next, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return Error{os_error_text(error)};
    }
    next += written;
    left -= static_cast<std::size_t>(written);
  }
  // A full disk or a network file system may report the failure only here.
  if (::close(fd) != 0 && errno != EINTR) return Error{os_error_text(errno)};
  return {};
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
      Result<void> written = write_text_file(args.path, args.contents);
      if (written) {
        call->resolve(nullptr);
      } else {
        call->reject_text(written.error());
      }
    });
    return true;
  };
  return module;
}

}  // namespace appshell::shell
