#pragma once
// What a window is built from, and the policy that answers a page's new-window requests.
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"
#include "context/window_entry.h"

namespace appshell::windowshell {

class Webview;

// A window request of a page (window.open, a link with a target), as the web view
// hands it to the policy.
struct NewWindowFeatures {
  std::optional<int> x;  // logical pixels, screen coordinates
  std::optional<int> y;
  std::optional<int> width;  // content area, logical pixels
  std::optional<int> height;
  std::optional<bool> resizable;  // false: the request disallows resizing
};

struct NewWindowRequest {
  std::string url;
  NewWindowFeatures features;
  std::shared_ptr<Webview> opener;  // the requesting web view
};

enum class NewWindowResponse { Allow, Deny };

// Called on the main thread for every new-window request of the window's pages.
using NewWindowPolicy = std::function<NewWindowResponse(const NewWindowRequest&)>;

// Every option of a window and its web view; made from a WindowEntry.
struct WindowBuilder {
  context::WindowEntry entry;       // label, url, title, size, create, dragDropEnabled, zoomHotkeysEnabled, ...
  NewWindowPolicy new_window_policy;  // none: new-window requests are denied
};

// Takes over every option of `entry`. Rejects an entry from which no window can be
// made: an empty label or one with characters other than letters, digits, "-", "/",
// ":" and "_"; an empty page; a width or height that is not a positive finite number;
// a position given for only one axis.
Result<WindowBuilder> window_builder_from_entry(const context::WindowEntry& entry);

void set_new_window_policy(WindowBuilder& builder, NewWindowPolicy policy);

// The page URL of an entry: "appshell://localhost/" + url for a page of the shell's
// own origin; an absolute URL (one with "://") as given.
std::string entry_page_url(const context::WindowEntry& entry);

// The origin text of `url`: scheme "://" host, with ":" port when it has one;
// "null" for a "data" URL or a URL without "://".
std::string origin_text(std::string_view url);

}  // namespace appshell::windowshell
