#pragma once
// Texts for failures that come from the operating system, as the shell names them.
#include "context/os_error.h"

namespace appshell::shell {

using context::os_error_text;

}  // namespace appshell::shell
