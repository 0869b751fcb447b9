#include "context/page_scripts.h"

#include <algorithm>
#include <array>
#include <string>

#include "base/fail_startup.h"

#include "context_generated/page_script_data.h"

namespace appshell::context {
namespace {

constexpr std::span<const PageScript> all_scripts() {
  return std::span<const PageScript>(embedded::kPageScripts, embedded::kPageScriptCount);
}

// The scripts are sorted by stem (the embedder sorts them): a binary search, at
// compile time for the required scripts and at run time for find_page_script. It
// gives an index (the count when missing): a pointer compared with nullptr is no
// constant expression under UBSan's checks.
constexpr std::size_t find_script(std::string_view stem) {
  const auto scripts = all_scripts();
  const auto it = std::lower_bound(scripts.begin(), scripts.end(), stem,
                                   [](const PageScript& s, std::string_view k) { return s.stem < k; });
  return (it != scripts.end() && it->stem == stem) ? static_cast<std::size_t>(it - scripts.begin())
                                                    : scripts.size();
}

// A missing file stops the build here rather than at run time.
constexpr std::string_view required(std::string_view stem) {
  const std::size_t i = find_script(stem);
  if (i == all_scripts().size()) throw "a GlobalApiScripts file is missing from context/scripts/";
  return all_scripts()[i].text;
}

constexpr std::array<std::string_view, 8> kGlobalApiScripts = {
    required("api_core"),    required("api_dialog"), required("api_fs"),      required("api_os"),
    required("api_process"), required("api_shell"),  required("api_updater"), required("api_window_state"),
};

}  // namespace

std::span<const PageScript> page_scripts() { return all_scripts(); }

const PageScript* find_page_script(std::string_view stem) {
  const std::size_t i = find_script(stem);
  return i == all_scripts().size() ? nullptr : &all_scripts()[i];
}

std::string_view page_script(std::string_view stem) {
  if (const PageScript* s = find_page_script(stem)) return s->text;
  fail_startup("no page script named \"" + std::string(stem) + "\" is compiled in (context/scripts/" +
               std::string(stem) + ".js)");
}

std::span<const std::string_view> global_api_scripts() { return kGlobalApiScripts; }

Result<std::string> fill_blanks(std::string_view text, const ScriptBlanks& blanks) {
  // One pass over the source, so that a value is never searched for blanks itself.
  std::string out;
  out.reserve(text.size() + 64);
  std::vector<bool> seen(blanks.size(), false);
  std::size_t i = 0;
  while (i < text.size()) {
    bool replaced = false;
    if (text[i] == '_') {
      for (std::size_t b = 0; b < blanks.size(); ++b) {
        if (text.substr(i).starts_with(blanks[b].first)) {
          out += blanks[b].second;
          i += blanks[b].first.size();
          seen[b] = true;
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out.push_back(text[i++]);
  }
  for (std::size_t b = 0; b < blanks.size(); ++b)
    if (!seen[b]) return Error{"the blank " + std::string(blanks[b].first) + " is missing"};
  return out;
}

std::string filled_page_script(std::string_view stem, const ScriptBlanks& blanks) {
  auto text = fill_blanks(page_script(stem), blanks);
  if (!text) fail_startup("page script " + std::string(stem) + ": " + text.error());
  return std::move(text.value());
}

}  // namespace appshell::context
