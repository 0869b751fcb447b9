#pragma once
// The content sniffer of the app scheme: recognises common file
// formats by their leading bytes and reports their registered content type.
//
// Signatures are tried in a fixed order (images, audio, video, fonts,
// archives, documents, executables, then HTML and XML text); the first that
// matches decides. Every binary signature needs bytes that text does not begin
// with, so plain text (scripts, style sheets, JSON, SVG) is never claimed: the
// sniffer never reports JavaScript or CSS. HTML is recognised by the usual
// sniffing patterns: optional whitespace (after an optional UTF-8 byte-order
// mark), then, compared without regard to ASCII case, one of "<!DOCTYPE HTML",
// "<HTML", "<HEAD", "<SCRIPT", "<IFRAME", "<H1", "<DIV", "<FONT", "<TABLE",
// "<A", "<STYLE", "<TITLE", "<B", "<BODY", "<BR", "<P" or "<!--", followed by
// a space or ">"; XML by "<?xml" after optional whitespace ("text/xml").
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace appshell::context {

std::optional<std::string_view> sniff_content_type(std::span<const std::uint8_t> bytes);

inline std::optional<std::string_view> sniff_content_type(std::string_view bytes) {
  return sniff_content_type(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace appshell::context
