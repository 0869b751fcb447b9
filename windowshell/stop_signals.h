#pragma once
// The process asked to stop (SIGTERM at logout or from a service manager, SIGINT
// from a terminal, SIGHUP when the session goes) ends the run the way the last
// window's close does: App::exit, so the exit event still runs (the window-state
// save among its listeners). The exit code is 128 plus the signal's number.
//
// A second such signal while the first is being handled ends the process at once,
// by that signal: a stuck exit can still be stopped.
namespace appshell::windowshell {

class App;

// Process-wide; installs the handlers and their watcher thread on the first call.
// Later calls point the signals at `app` instead.
void exit_on_stop_signals(App& app);

}  // namespace appshell::windowshell
