#pragma once
// The policy the main window's web view asks for every new-window request of its pages.
#include "windowshell/window_builder.h"

namespace appshell::shell {

// Allows every request, whatever its address and features.
windowshell::NewWindowResponse allow_new_window(const windowshell::NewWindowRequest& request);

}  // namespace appshell::shell
