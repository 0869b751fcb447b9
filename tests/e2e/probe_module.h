#pragma once
// Test-only additions of shell-probe, never part of the shipped program:
//  - the module "probe": its page script counts how often the start-up list ran in a
//    document (window.__PROBE_STARTUP_RUNS__); add test commands to its table in
//    probe_module.cpp (they are "plugin:probe|<name>"; the grants refuse them unless
//    a test grants them);
//  - the scheme "probe" (probe://localhost/...), fetched by cases for native facts:
//      /windows                      every toplevel window: id, title, x, y (frame
//                                    origin), width, height (content), resizable,
//                                    sizeLimits ({min, max} as the window manager
//                                    is told), main (the labelled main window)
//      /resize?id=ID&width=W&height=H  asks the window for that content size
//      /move?id=ID&x=X&y=Y             moves the window's frame origin
//      /window-flags?id=ID[&resizable=B][&deletable=B][&sensitive=B]
//                                      sets those toolkit flags of the window (B: 0 or 1)
//      /opened, /dialogs, /dialog-answer  see pagescripts_probe.h
//    Answers carry Access-Control-Allow-Origin: * so pages of the app origin may read them.
#include "windowshell/app.h"

namespace appshell::e2e {

windowshell::Module probe_module();
// Test-only shell commands for the page-bridge cases (names without "plugin:", so the
// grants do not apply): probe_echo, probe_echo_bytes, probe_text, probe_emit,
// probe_channel, each a task.
windowshell::CommandTable probe_test_commands();
void register_probe_scheme(windowshell::App& app);

}  // namespace appshell::e2e
