#pragma once
// The updater's settings as the context's moduleSettings hold them under "updater":
// {"endpoints": [<https address>, ...], "pubkey": <base64 of a minisign public key>}.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace appshell::shell {

struct UpdateSettings {
  std::vector<std::string> endpoints;  // in their order, each an https address
  std::string pubkey;
};

inline constexpr const char* kInsecureEndpointText =
    "The configured updater endpoint must use a secure protocol like `https`.";

// The settings, or why the module cannot start: a value of another form gives
// "invalid settings of the `updater` module: " and the reader's message; an endpoint
// that is not https gives kInsecureEndpointText.
Result<UpdateSettings> read_update_settings(const nlohmann::ordered_json& value);

}  // namespace appshell::shell
