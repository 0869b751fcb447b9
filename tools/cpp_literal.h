#pragma once
// Writing bytes as C++ string literals for generated sources. Printable ASCII
// other than '"', '\\' and '?' is written as itself, every other byte as a
// three-digit octal escape (which never runs into a following digit), and the
// literal is split into adjacent pieces of at most `lineWidth` characters.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace appshell::tools {

inline void append_cpp_literal(std::string& out, std::span<const std::uint8_t> bytes, std::string_view indent = "    ",
                               std::size_t lineWidth = 100, bool breakAtNewlines = false) {
  static constexpr char kOctal[] = "01234567";
  if (bytes.empty()) {
    out += "\"\"";
    return;
  }
  std::size_t lineStart = out.size();
  out += '"';
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::uint8_t b = bytes[i];
    if (b >= 0x20 && b < 0x7f && b != '"' && b != '\\' && b != '?') {
      out += static_cast<char>(b);
    } else if (b == '\n' && breakAtNewlines) {
      out += "\\n";
    } else {
      out += '\\';
      out += kOctal[(b >> 6) & 7];
      out += kOctal[(b >> 3) & 7];
      out += kOctal[b & 7];
    }
    const bool more = i + 1 < bytes.size();
    if (more && ((breakAtNewlines && b == '\n') || out.size() - lineStart >= lineWidth)) {
      out += "\"\n";
      out += indent;
      lineStart = out.size();
      out += '"';
    }
  }
  out += '"';
}

inline void append_cpp_literal(std::string& out, std::string_view text, std::string_view indent = "    ",
                               std::size_t lineWidth = 100, bool breakAtNewlines = false) {
  append_cpp_literal(out, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), indent, lineWidth,
                     breakAtNewlines);
}

}  // namespace appshell::tools
