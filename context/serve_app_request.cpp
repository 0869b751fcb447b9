/*
 * Serves requests of the app scheme from the asset bundle. request_path reduces a URL to the path
 * P. serve_app_request then tries up to four asset keys built from P, re-encodes a found page as
 * UTF-8 when needed, and picks a content type by sniffing the body or by the path's ending. A
 * missing asset or an origin unfit for a header yields a 500 plain-text answer from
 * failure_answer.
 */
#include "context/serve_app_request.h"

#include <optional>

#include "base/ascii.h"
#include "context/content_sniffer.h"

namespace appshell::context {
namespace serving {

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a "%" followed by two characters is decoded: "%41" becomes "A", while "%4" or "%zz" is
    // copied unchanged.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = ascii::hex_digit_value(text[i + 1]);
      const int lo = ascii::hex_digit_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string request_path(std::string_view url, std::string_view origin) {
  // 1. Cut at the first "?" or "#".
  if (const std::size_t cut = url.find_first_of("?#"); cut != std::string_view::npos) url = url.substr(0, cut);
  // 2. What follows the origin; empty for the bare origin or another beginning.
  std::string_view path;
  if (url.size() > origin.size() && url.substr(0, origin.size()) == origin) path = url.substr(origin.size());
  // 4. One trailing "/" goes.
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  // 5. Percent-decoding, then UTF-8 with U+FFFD.
  std::string decoded = percent_decode(path);
  if (!is_valid_utf8(decoded)) decoded = utf8_lossy(decoded);
  // 6. The request path P.
  if (decoded.empty()) return "index.html";
  // Only one leading "/" is dropped, so "//a" gives "/a".
  if (decoded.front() == '/') decoded.erase(0, 1);
  return decoded;
}

std::string_view content_type_for_ending(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  // Without a dot the whole path is the ending, so "docs" is looked up as "docs" and falls back to
  // "text/html".
  const std::string_view ending = dot == std::string_view::npos ? path : path.substr(dot + 1);
  struct Row {
    std::string_view ending;
    std::string_view type;
  };
  static constexpr Row kTable[] = {
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"css", "text/css"},
      {"less", "text/css"},
      {"sass", "text/css"},
      {"styl", "text/css"},
      {"csv", "text/csv"},
      {"html", "text/html"},
      {"ico", "image/vnd.microsoft.icon"},
      {"json", "application/json"},
      {"jsonld", "application/ld+json"},
      {"mp4", "video/mp4"},
      {"rtf", "application/rtf"},
      {"svg", "image/svg+xml"},
      {"txt", "text/plain"},
      {"bin", "application/octet-stream"},
  };
  for (const Row& row : kTable) {
    if (row.ending == ending) return row.type;
  }
  return "text/html";
}

std::string_view choose_content_type(std::string_view path, std::span<const std::uint8_t> body) {
  if (!path.ends_with(".svg")) {
    if (const auto sniffed = sniff_content_type(body)) return *sniffed;
  }
  return content_type_for_ending(path);
}

bool is_valid_header_value(std::string_view value) {
  for (const char ch : value) {
    const auto c = static_cast<unsigned char>(ch);
    // Control bytes other than tab, DEL and every byte from 0x80 up fail.
    if (!((c >= 0x20 && c < 0x7F) || c == '\t')) return false;
  }
  return true;
}

}  // namespace serving

namespace {

HttpResponse failure_answer(std::string_view origin, std::string message) {
  HttpResponse response;
  response.status = 500;
  // An origin unfit for a header is left out rather than written.
  if (serving::is_valid_header_value(origin)) response.headers.emplace_back(kAllowOriginHeader, origin);
  response.headers.emplace_back(kContentTypeHeader, "text/plain");
  response.body.assign(message.begin(), message.end());
  return response;
}

}  // namespace

HttpResponse serve_app_request(const AssetBundle& bundle, std::string_view url, std::string_view origin) {
  const std::string path = serving::request_path(url, origin);

  // 7. The candidates, each made a key with one leading "/".
  std::string key;
  key.reserve(path.size() + 12);
  auto attempt = [&](std::string_view candidate, std::string_view suffix) {
    key.clear();
    // A candidate that already starts with "/" keeps only that one.
    if (candidate.empty() || candidate.front() != '/') key += '/';
    key += candidate;
    key += suffix;
    return bundle.get_asset(key);
  };
  // The keys are tried in order until one exists: for P "docs" they are "/docs", "/docs.html",
  // "/docs/index.html" and finally "/index.html".
  std::optional<std::vector<std::uint8_t>> bytes = attempt(path, "");
  if (!bytes) bytes = attempt(path, ".html");
  if (!bytes) bytes = attempt(path, "/index.html");
  if (!bytes) bytes = attempt("index.html", "");
  // 8. Nothing matched.
  if (!bytes) return failure_answer(origin, "asset not found: " + path);

  // 3. Status 200 and Access-Control-Allow-Origin (checked here, where the answer is assembled).
  if (!serving::is_valid_header_value(origin))
    return failure_answer(origin, "invalid header value for Access-Control-Allow-Origin");
  HttpResponse response;
  response.status = 200;
  // 9. Pages are re-encoded as UTF-8 with U+FFFD (unchanged when they are well-formed).
  if (std::string_view(key).ends_with(".html") && !serving::is_valid_utf8(*bytes)) {
    const std::string text = serving::utf8_lossy(*bytes);
    bytes->assign(text.begin(), text.end());
  }
  response.body = std::move(*bytes);
  // 10. The content type, from P and the body; no other header.
  const std::string_view type = serving::choose_content_type(path, response.body);
  response.headers.reserve(2);
  response.headers.emplace_back(kAllowOriginHeader, origin);
  response.headers.emplace_back(kContentTypeHeader, type);
  return response;
}

}  // namespace appshell::context
