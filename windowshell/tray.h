#pragma once
// One icon of the application in the desktop's tray: the backend's icon, the page
// channel that hears its events, and the file of its picture. Main thread only.
//
// The events a page's channel receives, as JSON:
//   {"type": "MenuItemClick", "id": TRAY_ID, "itemId": ITEM_ID}   an item of its menu chosen
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "windowshell/backend.h"
#include "windowshell/menu_arrangement.h"
#include "windowshell/page_channel.h"
#include "windowshell/tray_icon_folder.h"

namespace appshell::windowshell {

nlohmann::json tray_menu_item_event(std::string_view tray_id, std::string_view item_id);

// A menu as a tray icon shows it: its items as this platform arranges them, and the
// route by which a chosen page item reaches the page.
struct TrayMenu {
  std::vector<ArrangedItem> items;
  MenuActivation activated;
};

class Tray {
 public:
  // A new icon `id` on `backend`, hidden; its events go to `channel`.
  static Result<std::unique_ptr<Tray>> make(Backend& backend, std::string id, std::shared_ptr<PageChannel> channel);
  // The backend's icon goes first, then its picture's file; the channel is closed.
  ~Tray();
  Tray(const Tray&) = delete;
  Tray& operator=(const Tray&) = delete;

  const std::string& id() const { return id_; }

  // The picture, written as a PNG file and shown; none shows no picture. On failure
  // the icon keeps the picture it had.
  Result<void> set_icon(const std::optional<IconImage>& image);
  // The same for a picture already made into PNG bytes (Backend::tray_icon_png).
  Result<void> set_picture(std::optional<Bytes> png);
  // The folder under which its pictures are written from now on (checked first); the
  // picture it shows moves there.
  Result<void> set_icon_parent(const std::string& parent);
  // The menu shown from the icon (none for an empty one); a chosen item goes to the
  // icon's channel and to the menu's own route.
  Result<void> set_menu(std::optional<TrayMenu> menu);
  Result<void> set_tooltip(const std::optional<std::string>& tooltip) { return native_->set_tooltip(tooltip); }
  Result<void> set_title(const std::optional<std::string>& title) { return native_->set_title(title); }
  Result<void> set_visible(bool visible) { return native_->set_visible(visible); }
  // StatusNotifier hosts show an item's menu on any click of the icon and offer the
  // item no click of its own, so the flag is kept but changes nothing there.
  void set_show_menu_on_left_click(bool on) { show_menu_on_left_click_ = on; }
  bool show_menu_on_left_click() const { return show_menu_on_left_click_; }

 private:
  Tray(Backend& backend, std::string id, std::shared_ptr<PageChannel> channel)
      : backend_(backend), id_(std::move(id)), channel_(std::move(channel)) {}

  Backend& backend_;
  std::string id_;
  std::shared_ptr<PageChannel> channel_;
  std::string parent_ = default_tray_icon_parent();
  // Declared before native_, so that they outlive the icon that shows them.
  std::unique_ptr<TrayIconFolder> folder_;
  std::string file_;  // the picture shown; empty for none
  Bytes png_;         // its bytes, for a move to another folder
  std::unique_ptr<NativeTray> native_;
  // The route of the menu shown; shared with the backend icon's callback.
  std::shared_ptr<MenuActivation> menu_route_ = std::make_shared<MenuActivation>();
  bool show_menu_on_left_click_ = true;
};

}  // namespace appshell::windowshell
