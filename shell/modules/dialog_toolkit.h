#pragma once
// The dialog module's backend on the window shell's toolkit.
#include <memory>

#include "shell/modules/dialog.h"

namespace appshell::shell {

std::shared_ptr<DialogBackend> make_toolkit_dialog_backend();

}  // namespace appshell::shell
