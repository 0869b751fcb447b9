#pragma once
// The "os" module: the facts of the operating system, for the page global that
// the module's page script defines and for the module's commands.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "windowshell/module.h"

namespace appshell::shell {

struct OsFacts {
  std::string eol;
  std::string os_type;
  std::string platform;
  std::string family;
  std::string version;
  std::string arch;
  std::string exe_extension;
};

// Where the running system's version text is read from.
struct OsVersionSources {
  std::string os_release_path = "/etc/os-release";
  std::string fallback_os_release_path = "/usr/lib/os-release";
  // The kernel release (uname), tried when no os-release file names a version.
  std::function<std::optional<std::string>()> kernel_release;
};

// VERSION_ID of the first os-release file that has one, else the kernel release,
// else "Unknown".
std::string running_os_version(const OsVersionSources& sources);
std::string running_os_version();

// The value of `key` in os-release text (shell-style KEY=value lines, the value
// optionally quoted); none when the key is absent.
std::optional<std::string> os_release_value(std::string_view text, std::string_view key);

// The user's locale as a language tag ("en-US") from LC_ALL, LC_MESSAGES or LANG,
// whichever is set first; none for an unset, "C" or "POSIX" locale.
std::optional<std::string> locale_from_environment(const std::function<const char*(const char*)>& getenv_fn);

// The facts as one JSON object, keys in the order eol, os_type, platform, family,
// version, arch, exe_extension; written so that the text is also valid script.
std::string os_facts_json(const OsFacts& facts);

// The module's page script: `template_script` with its one facts marker
// (__APPSHELL_OS_FACTS__) replaced by the facts object.
Result<std::string> os_page_script(std::string_view template_script, const OsFacts& facts);

struct OsModuleOptions {
  OsFacts facts;
  std::string page_script_template;
};

// Fails when the page script template has no facts marker.
Result<windowshell::Module> make_os_module(OsModuleOptions options);

}  // namespace appshell::shell
