#pragma once
// Test-only additions of shell-probe for the tray cases, probe scheme paths:
//   /gdbus?args=A        runs gdbus with the arguments A (percent-encoded JSON array of
//                        texts) and answers {exited, stdout, stderr} once it has ended,
//                        without blocking the loop (the shell answers the calls it makes)
//   /file-mode?path=P    {exists, mode} of the file or folder P (percent-encoded), the
//                        mode's permission bits as a number
#include <map>
#include <string>

#include "windowshell/scheme.h"

namespace appshell::e2e {

// Answers the paths above (main thread); false for any other path.
bool answer_tray_probe(const std::string& path, const std::map<std::string, std::string>& query,
                       windowshell::SchemeResponder& responder);

}  // namespace appshell::e2e
