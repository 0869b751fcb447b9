/*
 * Gathers the facts of the operating system and builds the "os" module from them. The version
 * comes from the VERSION_ID line of an os-release file, with /etc tried before /usr/lib; after
 * that comes the kernel release, and then "Unknown". make_os_module puts the facts, as one JSON
 * object, into the page script template at its marker. It also registers inline commands that
 * answer with the captured facts. The hostname and the locale are looked up again on every call.
 */
#include "shell/modules/os.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/system/syscalls.h"

namespace appshell::shell {
namespace {

// Only the first occurrence is replaced, because os_page_script uses a single find.
constexpr std::string_view kFactsMarker = "__APPSHELL_OS_FACTS__";

// Reads the whole file as bytes; a file that cannot be opened gives no value, which is different
// from an empty file.
std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// At the end, '\r' is stripped as well, so the value of a line ending in CRLF loses its carriage
// return.
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// os-release values follow shell quoting: "..." with backslash escapes, '...'
// taken literally, or a bare word.
std::string unquote(std::string_view value) {
  // Single quotes keep their content as it stands, backslashes included.
  if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') {
    return std::string(value.substr(1, value.size() - 2));
  }
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    value = value.substr(1, value.size() - 2);
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
      // A backslash is dropped and the character after it is kept, so "a\"b" becomes a"b; a final
      // lone backslash is kept.
      if (value[i] == '\\' && i + 1 < value.size()) ++i;
      out.push_back(value[i]);
    }
    return out;
  }
  return std::string(value);
}

std::optional<std::string> uname_release() {
  Result<std::string> release = kernel_release();
  // An empty release counts as no release, so the caller's fallback to "Unknown" still applies.
  if (!release || release->empty()) return std::nullopt;
  return std::move(*release);
}

}  // namespace

// The first matching line wins. Blank lines, '#' comments and lines without '=' are skipped. The
// key is compared after trimming, so `VERSION_ID = "22.04"` gives 22.04.
std::optional<std::string> os_release_value(std::string_view text, std::string_view key) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = trim(text.substr(0, end));
    // A last line with no newline is still read; after it, the text becomes empty and the loop
    // ends.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || trim(line.substr(0, equals)) != key) continue;
    return unquote(trim(line.substr(equals + 1)));
  }
  return std::nullopt;
}

std::string running_os_version(const OsVersionSources& sources) {
  // A file that is readable but has no VERSION_ID, or an empty one, falls through to the next
  // file.
  for (const std::string* path : {&sources.os_release_path, &sources.fallback_os_release_path}) {
    if (std::optional<std::string> text = read_file(*path)) {
      std::optional<std::string> version = os_release_value(*text, "VERSION_ID");
      if (version && !version->empty()) return *version;
    }
  }
  // The default OsVersionSources has no kernel_release function; the overload without arguments
  // sets it to uname_release.
  if (sources.kernel_release) {
    std::optional<std::string> release = sources.kernel_release();
    if (release && !release->empty()) return *release;
  }
  return "Unknown";
}

std::string running_os_version() {
  OsVersionSources sources;
  sources.kernel_release = uname_release;
  return running_os_version(sources);
}

std::optional<std::string> locale_from_environment(const std::function<const char*(const char*)>& getenv_fn) {
  std::string_view value;
  // An empty variable is skipped, so an empty LC_ALL lets LC_MESSAGES or LANG decide.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* found = getenv_fn(name);
    if (found != nullptr && *found != '\0') {
      value = found;
      break;
    }
  }
  // language[_territory][.codeset][@modifier]
  value = value.substr(0, value.find_first_of(".@"));
  if (value.empty() || value == "C" || value == "POSIX") return std::nullopt;
  std::string tag(value);
  for (char& c : tag) {
    if (c == '_') c = '-';
  }
  return tag;
}

std::string os_facts_json(const OsFacts& facts) {
  nlohmann::ordered_json object;
  object["eol"] = facts.eol;
  object["os_type"] = facts.os_type;
  object["platform"] = facts.platform;
  object["family"] = facts.family;
  object["version"] = facts.version;
  object["arch"] = facts.arch;
  object["exe_extension"] = facts.exe_extension;
  // ASCII only: U+2028 and U+2029 are escaped, so the JSON is a script expression.
  return object.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
}

Result<std::string> os_page_script(std::string_view template_script, const OsFacts& facts) {
  const std::size_t at = template_script.find(kFactsMarker);
  if (at == std::string_view::npos) return Error{"the os page script has no facts marker"};
  std::string script(template_script.substr(0, at));
  script += os_facts_json(facts);
  // The text after the marker follows the JSON unchanged.
  script += template_script.substr(at + kFactsMarker.size());
  return script;
}

Result<windowshell::Module> make_os_module(OsModuleOptions options) {
  Result<std::string> script = os_page_script(options.page_script_template, options.facts);
  if (!script) return Error{script.error()};
  windowshell::Module module;
  module.name = "os";
  module.page_script = std::move(*script);
  // Every answer is at hand: each command answers at once, on the intake's thread.
  using windowshell::Invocation;
  using windowshell::RunOn;
  // Each lambda below copies its fact, so the commands answer with the values given at build time;
  // eol is only in the page script.
  const std::pair<std::string_view, std::string> answers[] = {
      {"platform", options.facts.platform}, {"arch", options.facts.arch},
      {"os_type", options.facts.os_type},   {"family", options.facts.family},
      {"version", options.facts.version},   {"exe_extension", options.facts.exe_extension},
  };
  for (const auto& answer : answers) {
    module.commands[std::string(answer.first)] = {RunOn::Inline,
                                                  [value = answer.second](Invocation inv) { inv.call.resolve(value); }};
  }
  // The host name is looked up on each call; settle_with resolves or rejects the call according to
  // that result.
  module.commands["hostname"] = {RunOn::Inline, [](Invocation inv) { windowshell::settle_with(inv.call, system_host_name()); }};
  module.commands["locale"] = {RunOn::Inline, [](Invocation inv) {
    // The locale is read from the process environment on each call; with no usable locale, the
    // call resolves with JSON null.
    std::optional<std::string> tag = locale_from_environment([](const char* name) { return std::getenv(name); });
    inv.call.resolve(tag ? nlohmann::json(*tag) : nlohmann::json(nullptr));
  }};
  return module;
}

}  // namespace appshell::shell
