/*
 * Checks a window entry and turns it into a WindowBuilder, and derives page URLs and origin text
 * from URLs. window_builder_from_entry runs its checks in a fixed order and returns the first
 * failure as an Error. A builder it returns has no policy until set_new_window_policy supplies
 * one.
 */
#include "windowshell/window_builder.h"

#include <cmath>

#include "context/serve_app_request.h"

namespace appshell::windowshell {

namespace {

bool label_char_ok(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '/' || c == ':' || c == '_';
}

bool positive_finite(double v) { return std::isfinite(v) && v > 0; }

}  // namespace

Result<WindowBuilder> window_builder_from_entry(const context::WindowEntry& entry) {
  if (entry.label.empty()) return Error{"window label must not be empty"};
  for (char c : entry.label) {
    if (!label_char_ok(c)) {
      return Error{"window label `" + entry.label +
                   "` may only hold letters, digits, \"-\", \"/\", \":\" and \"_\""};
    }
  }
  if (entry.url.empty()) return Error{"window `" + entry.label + "` has no page"};
  if (!positive_finite(entry.width) || !positive_finite(entry.height)) {
    return Error{"window `" + entry.label + "` needs a positive finite width and height"};
  }
  // Both axes must be set or neither; an x without a y is rejected here.
  if (entry.x.has_value() != entry.y.has_value()) {
    return Error{"window `" + entry.label + "` gives a position for one axis only"};
  }
  if ((entry.x && !std::isfinite(*entry.x)) || (entry.y && !std::isfinite(*entry.y))) {
    return Error{"window `" + entry.label + "` has a position that is not a finite number"};
  }
  // The builder starts with a null policy.
  return WindowBuilder{entry, nullptr};
}

void set_new_window_policy(WindowBuilder& builder, NewWindowPolicy policy) {
  builder.new_window_policy = std::move(policy);
}

std::string entry_page_url(const context::WindowEntry& entry) {
  if (entry.url.find("://") != std::string::npos) return entry.url;
  std::string url(context::kAppOrigin);
  url += '/';
  // Dropping one leading slash means "/index.html" and "index.html" both give the origin plus
  // "/index.html", with no double slash.
  url += entry.url.starts_with('/') ? entry.url.substr(1) : entry.url;
  return url;
}

std::string origin_text(std::string_view url) {
  auto scheme_end = url.find("://");
  // A "data:" URL that happens to contain "://" still yields "null".
  if (scheme_end == std::string_view::npos || url.starts_with("data:")) return "null";
  auto rest = url.substr(scheme_end + 3);
  auto authority_end = rest.find_first_of("/?#");
  auto authority = rest.substr(0, authority_end);
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
  return std::string(url.substr(0, scheme_end + 3)) + std::string(authority);
}

}  // namespace appshell::windowshell
