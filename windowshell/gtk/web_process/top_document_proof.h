#pragma once
// The proof with which the web process stamps a top-level document's scheme
// requests, shared by the web-process side and the backend that checks it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace appshell::windowshell::gtk {

using ProofSecret = std::array<unsigned char, 32>;

// The name of the user message that carries a top-level document's message.
inline constexpr const char* kTopDocumentMessage = "appshell.top-document";

// text + "." + hex MAC of (page id, text).
std::string stamped(const ProofSecret& secret, std::uint64_t page_id, std::string_view text);

// The text of a stamp made for `page_id` with `secret`; none when the proof fails.
std::optional<std::string> verified_stamp(const ProofSecret& secret, std::uint64_t page_id, std::string_view value);

}  // namespace appshell::windowshell::gtk
