#pragma once
// The backend of the platform this program is built for. Declared free of toolkit
// types; the platform's backend library (windowshell/gtk/ here) defines it, and only
// the programs that open windows link that library.
#include <memory>

#include "windowshell/backend.h"

namespace appshell::windowshell {

std::unique_ptr<Backend> make_platform_backend();

}  // namespace appshell::windowshell
