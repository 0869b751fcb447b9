#pragma once
// The built-in resources module: "plugin:resources|close" with {rid} closes a native
// object of the calling web view's resource table.
#include "windowshell/module.h"

namespace appshell::windowshell {

Module builtin_resources_module();

}  // namespace appshell::windowshell
