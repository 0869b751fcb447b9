/*
 * Validates the updater's module settings and copies out the endpoint list and the public key.
 * Every malformed field fails with the common prefix, except an endpoint that is not https, which
 * gives kInsecureEndpointText alone.
 */
#include "shell/modules/update_settings.h"

#include "base/url.h"

namespace appshell::shell {
namespace {

Error form_error(const std::string& what) { return Error{"invalid settings of the `updater` module: " + what}; }

}  // namespace

Result<UpdateSettings> read_update_settings(const nlohmann::ordered_json& value) {
  if (!value.is_object()) return form_error("expected an object, found " + std::string(value.type_name()));
  UpdateSettings settings;
  // A missing or null "endpoints" leaves the list empty rather than failing.
  if (auto endpoints = value.find("endpoints"); endpoints != value.end() && !endpoints->is_null()) {
    if (!endpoints->is_array()) return form_error("`endpoints`: expected an array of URLs");
    for (const auto& endpoint : *endpoints) {
      if (!endpoint.is_string()) return form_error("`endpoints`: expected a URL text, found " +
                                                   std::string(endpoint.type_name()));
      Result<Url> url = Url::parse(endpoint.get<std::string>());
      if (!url) return form_error("`endpoints`: " + url.error());
      // Checked after parsing, so an unparsable text gets the parser's message and a parsed
      // non-https address gets the insecure text.
      if (url->scheme != "https") return Error{kInsecureEndpointText};
      // The text is kept as given, not the parsed Url.
      settings.endpoints.push_back(endpoint.get<std::string>());
    }
  }
  if (auto pubkey = value.find("pubkey"); pubkey != value.end()) {
    if (!pubkey->is_string()) return form_error("`pubkey`: expected a text, found " + std::string(pubkey->type_name()));
    settings.pubkey = pubkey->get<std::string>();
  } else {
    // "pubkey" is required. It is kept undecoded; its content is checked only when a signature is
    // verified.
    return form_error("missing field `pubkey`");
  }
  return settings;
}

}  // namespace appshell::shell
