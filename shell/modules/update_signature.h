#pragma once
// The minisign check of a downloaded update: the archive against the signature
// text of the release manifest and the public key of the updater's settings.
#include <cstdint>
#include <span>
#include <string_view>

#include "base/result.h"

namespace appshell::shell {

// `public_key` is base64 of a minisign public-key file, `signature` base64 of a
// minisign signature file. Succeeds only when the signature over `archive` and
// the global signature over its trusted comment both verify with that key; the
// failure texts are the ones the page is shown.
Result<void> verify_update_signature(std::span<const std::uint8_t> archive, std::string_view signature,
                                     std::string_view public_key);

}  // namespace appshell::shell
