#pragma once
// The page bridge's start-up scripts with their blanks filled in. The blanks are bare
// identifiers in the script files (__APPSHELL_KEY__ and the like), so each file stays
// valid JavaScript; they are replaced by JSON literals.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "context/page_scripts.h"

namespace appshell::windowshell {

using context::fill_blanks;

// The per-run transport: key text and platform word written in as strings.
std::string transport_script(std::string_view key_text, std::string_view platform);

// The labels of one web view.
std::string labels_script(std::string_view window_label, std::string_view webview_label);

// The bridge core with the prototype-freeze switch and the pattern name ("brownfield").
std::string bridge_core_script(bool freeze_object_prototype, std::string_view pattern);

// The built-in event module's page script.
std::string_view event_internals_script();

inline constexpr std::string_view kDirectPattern = "brownfield";

}  // namespace appshell::windowshell
