#pragma once
// Turns a request of the app scheme into an answer from the asset bundle.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/http_response.h"
#include "base/utf8.h"
#include "context/asset_bundle.h"

namespace appshell::context {

// `url` is the request URL as text; `origin` the origin text of the web view
// ("appshell://localhost" for every page of this program). Only the URL
// matters: the method, the headers and the body of a request are ignored.
// Success: status 200, headers exactly Access-Control-Allow-Origin (the origin
// text) and Content-Type. No match: status 500, the same two headers with
// "text/plain", body "asset not found: " + the request path.
HttpResponse serve_app_request(const AssetBundle& bundle, std::string_view url, std::string_view origin);

inline constexpr std::string_view kAppOrigin = "appshell://localhost";
inline constexpr std::string_view kAllowOriginHeader = "Access-Control-Allow-Origin";
inline constexpr std::string_view kContentTypeHeader = "Content-Type";

// The steps of serving, for tests and for other handlers.
namespace serving {

// "%" and two hexadecimal digits become the byte they denote; any other "%"
// stays as written, and so does "+".
std::string percent_decode(std::string_view text);

using appshell::is_valid_utf8;
using appshell::utf8_lossy;

// The request path P of a request URL (steps 1 to 6: cut at "?" or "#",
// origin removed, one trailing "/" dropped, percent-decoded, UTF-8 with
// U+FFFD, "index.html" for an empty path, otherwise one leading "/" dropped).
std::string request_path(std::string_view url, std::string_view origin);

// The content type for the path's ending (the part after its last ".", all of
// the path without one); "text/html" for an ending not in the table.
std::string_view content_type_for_ending(std::string_view path);

// The content type of an answer: the sniffer on the body unless `path` ends
// with ".svg", then the ending table.
std::string_view choose_content_type(std::string_view path, std::span<const std::uint8_t> body);

// Whether `value` may stand as an HTTP header value (visible ASCII, space and tab).
bool is_valid_header_value(std::string_view value);

}  // namespace serving
}  // namespace appshell::context
