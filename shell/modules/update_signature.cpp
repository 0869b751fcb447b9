/*
 * Checks an update archive against a minisign signature and public key, each given as base64 of
 * the whole minisign file. read_public_key and read_signature decode that text, split it into
 * lines and take fixed-size fields from the base64 lines. verify_update_signature then matches the
 * key ids and checks the Ed25519 signature over the archive or its BLAKE2b digest. Finally it
 * checks the global signature over the signature bytes and the trusted comment.
 */
#include "shell/modules/update_signature.h"

#include <sodium.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/utf8.h"

namespace appshell::shell {
namespace {

constexpr std::string_view kInvalidEncoding = "Invalid encoding in minisign data";
constexpr std::string_view kUnsupportedAlgorithm = "This signature algorithm is not supported by this implementation";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

constexpr std::size_t kKeyIdSize = 8;
// Two algorithm bytes, the 8-byte key id and the 32-byte Ed25519 key.
constexpr std::size_t kPublicKeySize = 2 + kKeyIdSize + crypto_sign_PUBLICKEYBYTES;  // 42
// Two algorithm bytes, the 8-byte key id and the 64-byte signature.
constexpr std::size_t kSignatureSize = 2 + kKeyIdSize + crypto_sign_BYTES;           // 74

Error failure(std::string_view text) { return Error{std::string(text)}; }

// Standard base64 with padding, the whole text and nothing else.
std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
  // Sized from the input with slack: 56 characters get room for 45 bytes, of which a public key
  // line uses 42.
  std::vector<std::uint8_t> bytes(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  bytes.resize(length);
  return bytes;
}

// A setting is base64 of a whole file, not of one line, so it is decoded once before the lines are
// split out.
Result<std::string> decode_setting(std::string_view text) {
  std::optional<std::vector<std::uint8_t>> bytes = decode_base64(text);
  if (!bytes) return Error{"Invalid symbol or padding in base64 text"};
  return std::string(bytes->begin(), bytes->end());
}

// The file's lines, split at line feeds; a carriage return before one is not part
// of the line (files written on other systems).
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\n', start);
    // Example: "a\r\nb\n" gives "a", "b" and a last empty line, so a file ending in a line feed
    // yields one extra line.
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) return lines;
    start = end + 1;
  }
}

std::optional<std::vector<std::uint8_t>> decode_line(std::string_view line, std::size_t size) {
  std::optional<std::vector<std::uint8_t>> bytes = decode_base64(line);
  if (!bytes || bytes->size() != size) return std::nullopt;
  return bytes;
}

struct PublicKey {
  std::array<std::uint8_t, kKeyIdSize> key_id;
  std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> key;
};

struct Signature {
  bool prehashed;
  std::array<std::uint8_t, kKeyIdSize> key_id;
  std::array<std::uint8_t, crypto_sign_BYTES> signature;
  std::string trusted_comment;
  std::array<std::uint8_t, crypto_sign_BYTES> global_signature;
};

Result<PublicKey> read_public_key(std::string_view setting) {
  Result<std::string> text = decode_setting(setting);
  if (!text) return Error{text.error()};
  const std::vector<std::string_view> lines = lines_of(*text);
  if (lines.size() < 2) return failure(kInvalidEncoding);
  const std::optional<std::vector<std::uint8_t>> bytes = decode_line(lines[1], kPublicKeySize);
  if (!bytes) return failure(kInvalidEncoding);
  // 'E' followed by 'd' or 'D' marks Ed25519. A key accepts both letters, and the signature's
  // letter decides whether prehashing is used.
  if ((*bytes)[0] != 'E' || ((*bytes)[1] != 'd' && (*bytes)[1] != 'D')) return failure(kUnsupportedAlgorithm);
  PublicKey key;
  std::memcpy(key.key_id.data(), bytes->data() + 2, kKeyIdSize);
  std::memcpy(key.key.data(), bytes->data() + 2 + kKeyIdSize, key.key.size());
  return key;
}

Result<Signature> read_signature(std::string_view setting) {
  Result<std::string> text = decode_setting(setting);
  if (!text) return Error{text.error()};
  // The trusted comment is kept as text and is signed, so the decoded file must be valid UTF-8.
  // Anything else is taken as a setting that is not the signature file.
  if (!is_valid_utf8(*text)) {
    return Error{"The signature " + std::string(setting) +
                 " cannot be decoded as base64 text: it must be the contents of the signature file produced "
                 "when the release was packaged"};
  }
  const std::vector<std::string_view> lines = lines_of(*text);
  if (lines.size() < 4 || !lines[2].starts_with(kTrustedPrefix)) return failure(kInvalidEncoding);
  const std::optional<std::vector<std::uint8_t>> signature = decode_line(lines[1], kSignatureSize);
  const std::optional<std::vector<std::uint8_t>> global = decode_line(lines[3], crypto_sign_BYTES);
  if (!signature || !global) return failure(kInvalidEncoding);
  if ((*signature)[0] != 'E' || ((*signature)[1] != 'd' && (*signature)[1] != 'D')) {
    return failure(kUnsupportedAlgorithm);
  }
  Signature read;
  // Uppercase 'D' marks a signature over the archive's digest rather than over the archive itself.
  read.prehashed = (*signature)[1] == 'D';
  std::memcpy(read.key_id.data(), signature->data() + 2, kKeyIdSize);
  std::memcpy(read.signature.data(), signature->data() + 2 + kKeyIdSize, read.signature.size());
  // The prefix is dropped, and only the text after it is covered by the global signature.
  read.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
  std::memcpy(read.global_signature.data(), global->data(), read.global_signature.size());
  return read;
}

bool verifies(std::span<const std::uint8_t> signature, std::span<const std::uint8_t> message,
              std::span<const std::uint8_t> key) {
  return crypto_sign_verify_detached(signature.data(), message.data(), message.size(), key.data()) == 0;
}

}  // namespace

Result<void> verify_update_signature(std::span<const std::uint8_t> archive, std::string_view signature,
                                     std::string_view public_key) {
  // Idempotent and thread-safe; picks the fastest implementations once.
  static const bool ready = sodium_init() >= 0;
  // A failed start is remembered, so every later call fails the same way without retrying.
  if (!ready) return Error{"The signature library could not be started"};

  Result<PublicKey> key = read_public_key(public_key);
  if (!key) return Error{key.error()};
  Result<Signature> read = read_signature(signature);
  if (!read) return Error{read.error()};
  // Compared before any cryptography so that a key mismatch gets its own message.
  if (read->key_id != key->key_id) return failure("The signature was created with a different key than the one provided");

  bool good = false;
  if (read->prehashed) {
    // crypto_generichash_BYTES_MAX is 64, giving the unkeyed BLAKE2b-512 digest that prehashed
    // signatures sign.
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash(digest.data(), digest.size(), archive.data(), archive.size(), nullptr, 0);
    good = verifies(read->signature, digest, key->key);
  } else {
    good = verifies(read->signature, archive, key->key);
  }
  if (good) {
    // The global signature covers the 64 signature bytes followed by the trusted comment. An
    // altered comment therefore fails even when the archive's own signature is good.
    std::vector<std::uint8_t> signed_comment(read->signature.begin(), read->signature.end());
    signed_comment.insert(signed_comment.end(), read->trusted_comment.begin(), read->trusted_comment.end());
    good = verifies(read->global_signature, signed_comment, key->key);
  }
  if (!good) return failure("The signature verification failed");
  return {};
}

}  // namespace appshell::shell
