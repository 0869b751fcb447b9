/*
 * Builds the package identity from a ShellConfig by copying the name and parsing the version; a
 * version that does not parse ends the process with the parser's message.
 */
#include "context/package_identity.h"

#include "context/application_context.h"
#include "context/shell_config.h"

namespace appshell::context {

PackageIdentity make_package_identity(const ShellConfig& config) {
  auto version = SemVer::parse(config.appVersion);
  if (!version) fail_startup("invalid application version \"" + config.appVersion + "\": " + version.error());
  PackageIdentity identity;
  identity.name = config.appName;  // a copy of its own
  identity.version = std::move(version.value());
  identity.authors = kPackageAuthors;
  identity.description = kPackageDescription;
  identity.packageName = kPackageName;
  return identity;
}

}  // namespace appshell::context
