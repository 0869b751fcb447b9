#pragma once
// The extension modules of this program as main registers them: each made with
// the running system's facts and its page script.
#include <string>

#include "windowshell/module.h"

namespace appshell::shell {

windowshell::Module fs_module_for_this_program();
windowshell::Module dialog_module_for_this_program();
// The os facts of the target-platform table and the running system's version text.
windowshell::Module os_module_for_this_program();
windowshell::Module process_module_for_this_program();
// Opens addresses with `opener`; empty: the target platform's opener.
windowshell::Module shell_module_for_this_program(std::string opener = {});

}  // namespace appshell::shell
