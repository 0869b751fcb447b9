/*
 * Makes and checks the stamps that tie a text to one page. A stamp is the text, a dot, and the hex
 * HMAC-SHA256 of the page id and text under a shared secret. stamped builds it. verified_stamp
 * splits the value at the last dot, decodes the hex and verifies the MAC over the same input
 * layout. It returns the text only when the MAC verifies.
 */
#include "windowshell/gtk/web_process/top_document_proof.h"

#include <sodium.h>

namespace appshell::windowshell::gtk {
namespace {

using Mac = std::array<unsigned char, crypto_auth_hmacsha256_BYTES>;
// The secret must be exactly the HMAC key size, so it can be passed straight to libsodium as the
// key.
static_assert(crypto_auth_hmacsha256_KEYBYTES == sizeof(ProofSecret));

// The page id and the text, with a separator that the id's digits cannot hold.
std::string proof_input(std::uint64_t page_id, std::string_view text) {
  // Example: page 7 and text "a" give "7\na". A decimal id holds no newline, so the id and the
  // text cannot shift into each other.
  std::string input = std::to_string(page_id);
  input += '\n';
  input += text;
  return input;
}

Mac mac_of(const ProofSecret& secret, std::uint64_t page_id, std::string_view text) {
  std::string input = proof_input(page_id, text);
  Mac mac{};
  crypto_auth_hmacsha256(mac.data(), reinterpret_cast<const unsigned char*>(input.data()), input.size(),
                         secret.data());
  return mac;
}

}  // namespace

std::string stamped(const ProofSecret& secret, std::uint64_t page_id, std::string_view text) {
  Mac mac = mac_of(secret, page_id, text);
  char hex[sizeof(Mac) * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, mac.data(), mac.size());
  std::string out(text);
  out += '.';
  out += hex;
  return out;
}

std::optional<std::string> verified_stamp(const ProofSecret& secret, std::uint64_t page_id, std::string_view value) {
  // Splitting at the last dot lets the text itself contain dots, since the hex proof never does.
  std::size_t dot = value.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::string_view text = value.substr(0, dot);
  std::string_view hex = value.substr(dot + 1);
  Mac given{};
  std::size_t length = 0;
  // Only exactly 64 hex digits that decode to the 32 MAC bytes go on to verification. Any other
  // length or character fails before the HMAC is computed.
  if (hex.size() != given.size() * 2 ||
      sodium_hex2bin(given.data(), given.size(), hex.data(), hex.size(), nullptr, &length, nullptr) != 0 ||
      length != given.size())
    return std::nullopt;
  std::string input = proof_input(page_id, text);
  if (crypto_auth_hmacsha256_verify(given.data(), reinterpret_cast<const unsigned char*>(input.data()), input.size(),
                                    secret.data()) != 0)
    return std::nullopt;
  return std::string(text);
}

}  // namespace appshell::windowshell::gtk
