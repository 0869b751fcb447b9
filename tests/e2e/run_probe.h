#pragma once
// Test-only additions of shell-probe for cases that look at their own run, probe
// scheme paths:
//   /granted      the command keys of the run's permission table, in table order
//   /case-args    the values of shell-probe's --case-arg NAME=VALUE flags, by name
//   /restarted    whether this run was started by another run of the same program
//                 (the process module's restart)
//   /print        writes the request's body as one line on stdout, and on the error
//                 stream, which a failed run shows (POST)
#include <map>
#include <string>

#include "windowshell/app.h"
#include "windowshell/scheme.h"

namespace appshell::e2e {

// One --case-arg value, "NAME=VALUE"; false when it has no "=".
bool add_case_arg(const std::string& flag_value);

// Answers the paths above (main thread); false for any other path.
bool answer_run_probe(windowshell::App& app, const std::string& path, const windowshell::SchemeRequest& request,
                      windowshell::SchemeResponder& responder);

// A restart leaves a child running the same program: waits for every such child of
// this process, for at most `limit_seconds` (then ends it), so that the X server and
// the case's checks outlive it. Answers the first non-zero exit code of those
// children, else `own_code`.
int wait_for_restarted_runs(int own_code, int limit_seconds);

}  // namespace appshell::e2e
