/*
 * Builds a release request's address from an endpoint's text by replacing each placeholder,
 * percent-encoded form first, with the encoded version or a given word.
 */
#include "shell/modules/update_address.h"

#include <array>
#include <utility>

namespace appshell::shell {
namespace {

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t start = 0;
  // Each search resumes in the unchanged text after the match, so text just put in is never
  // searched again within one call; with no match `text` is left as it was.
  for (std::size_t at; (at = text.find(from, start)) != std::string::npos; start = at + from.size()) {
    out.append(text, start, at - start);
    out.append(to);
  }
  if (start == 0) return;
  out.append(text, start, std::string::npos);
  text = std::move(out);
}

}  // namespace

std::string encode_version_for_address(std::string_view version) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(version.size());
  for (char c : version) {
    const auto byte = static_cast<unsigned char>(c);
    // E.g. '+' (0x2B) becomes "%2B" and a 0xC3 byte "%C3", while '-' and '.' pass unchanged.
    if (byte <= 0x1F || byte >= 0x7F || c == '+') {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

std::string release_address(std::string_view endpoint, const AddressWords& words) {
  const std::string version = encode_version_for_address(words.current_version);
  // Only the version is encoded; target, arch and bundle_type go in as given.
  const std::array<std::pair<std::string_view, std::string_view>, 8> substitutions{{
      {"%7B%7Bcurrent_version%7D%7D", version},
      {"%7B%7Btarget%7D%7D", words.target},
      {"%7B%7Barch%7D%7D", words.arch},
      {"%7B%7Bbundle_type%7D%7D", words.bundle_type},
      {"{{current_version}}", version},
      {"{{target}}", words.target},
      {"{{arch}}", words.arch},
      {"{{bundle_type}}", words.bundle_type},
  }};
  std::string address(endpoint);
  for (const auto& [from, to] : substitutions) replace_all(address, from, to);
  return address;
}

}  // namespace appshell::shell
