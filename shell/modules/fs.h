#pragma once
// The "fs" module: file access for the page. Only `write_text_file` is granted in
// this program, and it is the one command the module carries out.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "windowshell/module.h"

namespace appshell::shell {

// Writes `contents` as the whole file at `path`, creating it or cutting it to
// length first. Failures carry the system's error text.
Result<void> write_text_file(const std::string& path, std::string_view contents);

struct WriteTextFileArgs {
  std::string path;
  std::string contents;
};

// `path` and `contents`, both texts.
Result<WriteTextFileArgs> write_text_file_arguments(const nlohmann::json& args);

windowshell::Module make_fs_module();

}  // namespace appshell::shell
