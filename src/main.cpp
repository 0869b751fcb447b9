// The desktop shell's process entry.
#include "context/asset_bundle.h"
#include "shell/startup.h"

int main() { return appshell::shell::run_shell(appshell::context::compiled_asset_bundle()); }
