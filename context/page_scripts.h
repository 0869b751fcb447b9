#pragma once
// The page scripts compiled into the program: every context/scripts/*.js file
// is embedded by the build as a constant, found by its file stem.
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace appshell::context {

struct PageScript {
  std::string_view stem;  // file name without ".js", e.g. "api_core"
  std::string_view text;  // the file's bytes
};

// Every embedded script, sorted by stem (byte order).
std::span<const PageScript> page_scripts();

// The script whose file stem is `stem`, or nullptr.
const PageScript* find_page_script(std::string_view stem);

// The text of the script whose file stem is `stem`. A missing stem is a build
// error of the program: it writes a message to the error stream and aborts.
std::string_view page_script(std::string_view stem);

// Blanks are bare identifiers in the script files (__APPSHELL_KEY__ and the like),
// so each file stays valid JavaScript. fill_blanks replaces every occurrence of
// each name by its value, and fails when a name does not occur, so that a renamed
// blank cannot slip through.
using ScriptBlanks = std::vector<std::pair<std::string_view, std::string>>;
Result<std::string> fill_blanks(std::string_view text, const ScriptBlanks& blanks);

// page_script(stem) with its blanks filled. The script files are part of the
// program: a blank that does not fill is a build fault, which aborts.
std::string filled_page_script(std::string_view stem, const ScriptBlanks& blanks);

// The 8 GlobalApiScripts, in order: the core API, then the page interfaces of
// "dialog", "fs", "os", "process", "shell", "updater" and "window-state"
// (files api_core.js, api_dialog.js, api_fs.js, api_os.js, api_process.js,
// api_shell.js, api_updater.js, api_window_state.js).
std::span<const std::string_view> global_api_scripts();

}  // namespace appshell::context
