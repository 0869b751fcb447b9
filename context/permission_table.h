#pragma once
// The permission table: the module catalogue and the resolved command grants.
// (Placeholder shape; the grants work fills it in.)
#include <map>
#include <string>
#include <vector>

namespace appshell::context {

struct PermissionTable {};

PermissionTable build_permission_table();

}  // namespace appshell::context
