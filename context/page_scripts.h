#pragma once
// The page scripts compiled into the program: every context/scripts/*.js file
// is embedded by the build as a constant, found by its file stem.
#include <span>
#include <string_view>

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

// The 8 GlobalApiScripts, in order: the core API, then the page interfaces of
// "dialog", "fs", "os", "process", "shell", "updater" and "window-state"
// (files api_core.js, api_dialog.js, api_fs.js, api_os.js, api_process.js,
// api_shell.js, api_updater.js, api_window_state.js).
std::span<const std::string_view> global_api_scripts();

}  // namespace appshell::context
