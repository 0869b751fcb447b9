#pragma once
// Turns a request of the app scheme into an answer from the asset bundle.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "asset_bundle.h"

namespace appshell::context {

struct AppResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::uint8_t> body;
};

// `url` is the request URL as text; `origin` the origin text of the web view
// ("appshell://localhost" for every page of this program).
AppResponse serve_app_request(const AssetBundle& bundle, std::string_view url, std::string_view origin);

inline constexpr std::string_view kAppOrigin = "appshell://localhost";

}  // namespace appshell::context
