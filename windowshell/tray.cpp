/*
 * Builds a tray icon on the backend and keeps its picture file, folder and menu route in step with
 * what the native icon shows. make wires the native icon's menu callback to both the page channel
 * and a shared route slot, so set_menu can swap the route later without touching the callback. The
 * picture setters write a PNG into a TrayIconFolder first, and drop the old file only after the
 * native icon has accepted the new one.
 */
#include "windowshell/tray.h"

#include <utility>

#include "windowshell/menu_arrangement.h"

namespace appshell::windowshell {

nlohmann::json tray_menu_item_event(std::string_view tray_id, std::string_view item_id) {
  return {{"type", "MenuItemClick"}, {"id", tray_id}, {"itemId", item_id}};
}

Result<std::unique_ptr<Tray>> Tray::make(Backend& backend, std::string id, std::shared_ptr<PageChannel> channel) {
  std::unique_ptr<Tray> tray(new Tray(backend, id, channel));
  TrayCallbacks callbacks;
  // Captures the shared route, not the Tray, so it calls whatever route set_menu stored last.
  callbacks.menu_item_chosen = [channel, id, route = tray->menu_route_](const std::string& item_id) {
    if (channel) channel->send(tray_menu_item_event(id, item_id));
    if (*route) (*route)(item_id);
  };
  auto native = backend.create_tray(id, std::move(callbacks));
  if (!native) return Error{native.error()};
  tray->native_ = std::move(native).value();
  return tray;
}

Tray::~Tray() {
  native_.reset();
  folder_.reset();
  if (channel_) channel_->close();
}

Result<void> Tray::set_icon(const std::optional<IconImage>& image) {
  if (!image) return set_picture(std::nullopt);
  auto png = backend_.tray_icon_png(*image);
  if (!png) return Error{png.error()};
  return set_picture(std::move(png).value());
}

Result<void> Tray::set_picture(std::optional<Bytes> png) {
  if (!png) {
    // The native icon is cleared first: if that fails, file_ and png_ stay as they were.
    if (auto cleared = native_->set_icon(""); !cleared) return cleared;
    if (!file_.empty()) folder_->remove(file_);
    file_.clear();
    png_.clear();
    return {};
  }
  // The folder is made under parent_ when the first picture is shown.
  if (!folder_) {
    auto made = TrayIconFolder::make(parent_);
    if (!made) return Error{made.error()};
    folder_ = std::move(made).value();
  }
  auto file = folder_->write(*png);
  if (!file) return Error{file.error()};
  if (auto shown = native_->set_icon(*file); !shown) {
    folder_->remove(*file);
    return shown;
  }
  // The old file goes once the new one shows.
  if (!file_.empty()) folder_->remove(file_);
  file_ = std::move(file).value();
  png_ = std::move(*png);
  return {};
}

Result<void> Tray::set_icon_parent(const std::string& parent) {
  if (auto usable = check_tray_icon_parent(parent); !usable) return usable;
  if (file_.empty()) {
    // Nothing shows yet: the folder is made there with the first picture.
    folder_.reset();
    parent_ = parent;
    return {};
  }
  auto made = TrayIconFolder::make(parent);
  if (!made) return Error{made.error()};
  std::unique_ptr<TrayIconFolder> moved = std::move(made).value();
  // The kept PNG bytes are written into the new folder, and the old folder stays until the native
  // icon shows the new file.
  auto file = moved->write(png_);
  if (!file) return Error{file.error()};
  if (auto shown = native_->set_icon(*file); !shown) return shown;
  folder_ = std::move(moved);  // the old folder and its file go
  file_ = std::move(file).value();
  parent_ = parent;
  return {};
}

Result<void> Tray::set_menu(std::optional<TrayMenu> menu) {
  if (!menu) {
    if (auto done = native_->set_menu(nullptr); !done) return done;
    *menu_route_ = nullptr;
    return {};
  }
  if (auto done = native_->set_menu(&menu->items); !done) return done;
  *menu_route_ = std::move(menu->activated);
  return {};
}

}  // namespace appshell::windowshell
