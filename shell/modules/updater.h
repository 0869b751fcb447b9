#pragma once
// The "updater" module: at start it reads its UpdateSettings from the context's
// moduleSettings (a wrong form or an endpoint that is not https stops the shell);
// "check" asks the endpoints for a newer release and keeps it as a PendingUpdate in
// the calling web view's resource table; "download_and_install" fetches its archive
// with progress on a channel, verifies the signature and replaces the bundle;
// "download" keeps the verified archive in the resource table for a later "install".
//
// Threads: the commands run as tasks; their requests run on the HTTP client's own
// thread, and each answer continues as a new task, so no task waits on the network.
// The install runs inside its task; the authoriser is started on the main thread and
// the task waits for it.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "windowshell/module.h"

namespace appshell::shell {

struct UpdaterOptions {
  // Tests only: settings in place of the context's moduleSettings "updater".
  std::optional<nlohmann::ordered_json> settings;
  // Tests only: a CA file trusted besides the system's store. The shipped program never
  // sets it, and nothing a page or the configuration says can.
  std::string extra_ca_file;
  // Tests only: the program that runs the swap with administrator rights in place of
  // the target platform's.
  std::string authoriser;
};

windowshell::Module make_updater_module(UpdaterOptions options = {});

}  // namespace appshell::shell
