#pragma once
// What the running shell reports as the application's name and version.
#include <string>
#include <string_view>

#include "base/semver.h"

namespace appshell::context {

struct PackageIdentity {
  std::string name;  // a copy of ShellConfig::appName, owned here
  SemVer version;    // parsed from ShellConfig::appVersion
  std::string_view authors;      // constants of the program, referred to in place
  std::string_view description;
  std::string_view packageName;
};

inline constexpr std::string_view kPackageAuthors = "Harrowfield Games";
inline constexpr std::string_view kPackageDescription = "Velmoor Varuri";
inline constexpr std::string_view kPackageName = "velm-app";

// The identity for `config`: name copied from appName, version parsed from
// appVersion (the process ends with the parser's message if it does not parse).
struct ShellConfig;
PackageIdentity make_package_identity(const ShellConfig& config);

}  // namespace appshell::context
