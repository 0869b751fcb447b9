#pragma once
// What the probe scheme's paths answer with, and how they read their query values.
#include <glib.h>

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/http_response.h"

namespace appshell::e2e {

// A JSON answer that the page may read from any origin.
inline HttpResponse answer(int status, const nlohmann::json& body) {
  std::string text = body.dump();
  return {status,
          {{"Content-Type", "application/json"}, {"Access-Control-Allow-Origin", "*"}},
          std::vector<std::uint8_t>(text.begin(), text.end())};
}

// A percent-encoded query value, decoded.
inline std::string decoded(const std::string& text) {
  char* plain = g_uri_unescape_string(text.c_str(), nullptr);
  std::string out = plain ? plain : "";
  g_free(plain);
  return out;
}

}  // namespace appshell::e2e
