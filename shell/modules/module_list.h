#pragma once
// The eight extension modules of the shell, each made with the running system's facts
// and its page script, registered in their fixed order: "oauth", "fs", "dialog", "os",
// "updater", "process", "shell", "window-state".
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/modules/updater.h"
#include "windowshell/app.h"

namespace appshell::shell {

// window-state's options as the shell registers them: all six aspects, the file name.
inline constexpr std::uint32_t kWindowStateAspects = 63;
inline constexpr std::string_view kWindowStateFile = ".window-state.json";

// A non-empty `opener` replaces the system's opener of the shell module; `updater` holds
// the updater's test-only options (none in the shipped program).
void register_extension_modules(windowshell::AppBuilder& builder, std::string opener = {},
                                UpdaterOptions updater = {});

}  // namespace appshell::shell
