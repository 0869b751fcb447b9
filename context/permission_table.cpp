/*
 * Returns a value-initialised PermissionTable, a type that has no members.
 */
#include "permission_table.h"

namespace appshell::context {

PermissionTable build_permission_table() { return {}; }

}  // namespace appshell::context
