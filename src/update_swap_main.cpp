// appshell-update-swap NEW BUNDLE: swaps the two folders in one atomic exchange, so
// that BUNDLE holds the whole old bundle or the whole new one at every instant. The
// updater runs it through the authoriser when the user may not write the bundle's
// folder; it reads nothing but its two arguments.
#include <cstdio>
#include <cstring>

#include "base/system/syscalls.h"

int main(int argc, char** argv) {
  if (argc != 3 || argv[1][0] != '/' || argv[2][0] != '/') {
    std::fprintf(stderr, "usage: appshell-update-swap /NEW/BUNDLE /BUNDLE\n");
    return 2;
  }
  const appshell::SysStatus swapped = appshell::exchange_paths(argv[1], argv[2]);
  if (!swapped.ok()) {
    std::fprintf(stderr, "appshell-update-swap: %s\n", swapped.text().c_str());
    return 1;
  }
  return 0;
}
