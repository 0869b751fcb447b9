#pragma once
// Test-only additions of shell-probe for the page-script cases:
//  - a stand-in for the system's opener, so that no case starts a browser, mail or
//    telephone program; it records the arguments of every hand-over;
//  - probe scheme paths:
//      /opened                         the argument lists the stand-in received, oldest first
//      /dialogs                        the open dialogs: id, title, kind ("file" or "message")
//      /dialog-answer?id=ID[&path=P]   answers a file dialog with the file P (percent-encoded),
//                                      or cancels it without P; answers a message box with
//                                      its first button (with P: any text) or cancels it
#include <map>
#include <string>

#include "windowshell/scheme.h"

namespace appshell::e2e {

// Writes the stand-in and answers its path, the opener for the start-up seam.
std::string install_recording_opener();

// Answers the paths above (main thread); false for any other path.
bool answer_pagescripts_probe(const std::string& path, const std::map<std::string, std::string>& query,
                              windowshell::SchemeResponder& responder);

}  // namespace appshell::e2e
