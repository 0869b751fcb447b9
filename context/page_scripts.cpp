#include "page_scripts.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "context_generated/page_script_data.h"

namespace appshell::context {
namespace {

constexpr std::span<const PageScript> all_scripts() {
  return std::span<const PageScript>(embedded::kPageScripts, embedded::kPageScriptCount);
}

constexpr const PageScript* find_constexpr(std::string_view stem) {
  for (const PageScript& s : all_scripts()) {
    if (s.stem == stem) return &s;
  }
  return nullptr;
}

// A missing file stops the build here rather than at run time.
constexpr std::string_view required(std::string_view stem) {
  const PageScript* s = find_constexpr(stem);
  if (s == nullptr) throw "a GlobalApiScripts file is missing from context/scripts/";
  return s->text;
}

constexpr std::array<std::string_view, 8> kGlobalApiScripts = {
    required("api_core"),    required("api_dialog"), required("api_fs"),      required("api_os"),
    required("api_process"), required("api_shell"),  required("api_updater"), required("api_window_state"),
};

}  // namespace

std::span<const PageScript> page_scripts() { return all_scripts(); }

const PageScript* find_page_script(std::string_view stem) {
  const auto scripts = all_scripts();
  const auto it = std::lower_bound(scripts.begin(), scripts.end(), stem,
                                   [](const PageScript& s, std::string_view k) { return s.stem < k; });
  return (it != scripts.end() && it->stem == stem) ? &*it : nullptr;
}

std::string_view page_script(std::string_view stem) {
  if (const PageScript* s = find_page_script(stem)) return s->text;
  std::fprintf(stderr, "no page script named \"%.*s\" is compiled in (context/scripts/%.*s.js)\n",
               static_cast<int>(stem.size()), stem.data(), static_cast<int>(stem.size()), stem.data());
  std::abort();
}

std::span<const std::string_view> global_api_scripts() { return kGlobalApiScripts; }

}  // namespace appshell::context
