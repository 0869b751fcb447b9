#pragma once
// One icon in the desktop's system tray as a backend shows it (a StatusNotifier item
// on Linux). Made by Backend::create_tray; main thread only.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "windowshell/menu_arrangement.h"

namespace appshell::windowshell {

// What a tray icon reports, on the main thread. The backend never calls it after the
// icon is destroyed.
struct TrayCallbacks {
  // A person chose an item of the icon's menu: the item's identifier.
  std::function<void(const std::string& item_id)> menu_item_chosen;
};

class NativeTray {
 public:
  virtual ~NativeTray() = default;
  // Shows the PNG file at `path` (kept there until the icon changes); an empty path
  // shows no picture.
  virtual Result<void> set_icon(const std::string& path) = 0;
  // The items of the menu shown from the icon; null for an empty menu.
  virtual Result<void> set_menu(const std::vector<ArrangedItem>* items) = 0;
  virtual Result<void> set_tooltip(const std::optional<std::string>& tooltip) = 0;
  virtual Result<void> set_title(const std::optional<std::string>& title) = 0;
  virtual Result<void> set_visible(bool visible) = 0;
};

}  // namespace appshell::windowshell
