// The built-in tray module: icons in the desktop's tray, one per `new`, kept by
// identifier (tray_registry.h) and handed to the calling web view by resource id.
// Every command runs on the main thread, where the backend's icons live.
//
// Argument forms, as the page's TrayIcon sends them:
//   new                          {options: {id?, icon?, menu?, tooltip?, title?, tempDirPath?,
//                                 iconAsTemplate?, showMenuOnLeftClick?}, handler: channel}
//                                 → [rid, id]
//   get_by_id {id} → rid or null        remove_by_id {id} → null
//   set_icon {rid, icon}                set_menu {rid, menu}       set_tooltip {rid, tooltip}
//   set_title {rid, title}              set_visible {rid, visible} set_temp_dir_path {rid, path}
//   set_show_menu_on_left_click {rid, onLeft}
//   set_icon_as_template {rid, asTemplate}   set_icon_with_as_template {rid, icon, asTemplate}
// An icon is the resource id of an image or the bytes of an image file; a menu is
// [rid, kind] of a menu resource; null clears an icon, a menu, a tooltip or a title.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/json_integer.h"
#include "windowshell/app.h"
#include "windowshell/builtin_modules.h"
#include "windowshell/command_args.h"
#include "windowshell/image_resource.h"
#include "windowshell/menu_resource.h"
#include "windowshell/tray.h"
#include "windowshell/tray_registry.h"

namespace appshell::windowshell {

namespace {

using nlohmann::json;

constexpr std::string_view kIconForms = "expected the resource id of an image or the bytes of an image file";

Result<std::optional<IconImage>> icon_arg(const Args& args, std::string_view name, const ResourceTable& resources) {
  const json* value = args.find(name);
  if (value == nullptr) return std::optional<IconImage>{};
  if (value->is_number()) {
    auto rid = json_integer<ResourceId>(*value);
    if (!rid) return args.invalid(name, kIconForms);
    auto image = resources.get<ImageResource>(*rid);
    if (!image) return Error{image.error()};
    return std::optional<IconImage>{(*image)->image};
  }
  if (!value->is_array() || value->empty()) return args.invalid(name, kIconForms);
  EncodedImage file;
  file.bytes.reserve(value->size());
  for (const json& byte : *value) {
    auto b = json_integer<std::uint8_t>(byte);
    if (!b) return args.invalid(name, kIconForms);
    file.bytes.push_back(*b);
  }
  return std::optional<IconImage>{std::move(file)};
}

// A tray's menu is a Menu or Submenu resource; what it shows is copied when it is set,
// and its page items are heard as in any shown menu of the calling web view.
Result<std::optional<TrayMenu>> menu_arg(const Args& args, std::string_view name, Invocation& inv) {
  const json* value = args.find(name);
  if (value == nullptr || value->is_null()) return std::optional<TrayMenu>{};
  std::optional<ResourceId> rid;
  if (value->is_array() && value->size() == 2 && (*value)[1].is_string()) rid = json_integer<ResourceId>((*value)[0]);
  if (!rid) return args.invalid(name, "expected [rid, kind] of a menu, or null");
  const std::string kind = (*value)[1].get<std::string>();
  if (kind != menu_kind_name(MenuNodeKind::Menu) && kind != menu_kind_name(MenuNodeKind::Submenu)) {
    return args.invalid(name, "expected [rid, kind] of a Menu or a Submenu, not of a " + kind);
  }
  auto node = find_menu_resource(inv.webview->resources(), *rid, kind);
  if (!node) return Error{node.error()};
  return std::optional<TrayMenu>{
      TrayMenu{shown_menu_items(**node), menu_activation(*inv.app, *node, inv.webview->label())}};
}

Result<std::optional<std::string>> parent_arg(const Args& args, std::string_view name) {
  auto path = args.optional_string(name);
  if (!path || !*path) return path;
  if (auto usable = check_tray_icon_parent(**path); !usable) return args.invalid(name, usable.error());
  return path;
}

void answer(Invocation& inv, const Result<void>& done) {
  if (!done) return inv.call.reject_text(done.error());
  inv.call.resolve(nullptr);
}

// A command on the icon that `rid` names in the calling web view.
template <typename Op>
Command on_tray(Op op) {
  return {RunOn::MainThread, [op](Invocation inv) {
            Args args(inv);
            auto rid = args.integer<ResourceId>("rid", "expected a resource id");
            if (!rid) return inv.call.reject_text(rid.error());
            if (!inv.webview) return inv.call.reject_text(invalid_resource_text(*rid));
            auto tray = resolve_tray(inv.webview->resources(), *rid);
            if (!tray) return inv.call.reject_text(tray.error());
            answer(inv, op(**tray, args, inv));
          }};
}

// A setter of one optional text.
Command text_setter(const char* name, Result<void> (Tray::*setter)(const std::optional<std::string>&)) {
  return on_tray([name, setter](Tray& tray, const Args& args, Invocation&) -> Result<void> {
    auto text = args.optional_string(name);
    if (!text) return Error{text.error()};
    return (tray.*setter)(*text);
  });
}

Result<void> set_icon(Tray& tray, const Args& args, Invocation& inv) {
  auto icon = icon_arg(args, "icon", inv.webview->resources());
  if (!icon) return Error{icon.error()};
  return tray.set_icon(*icon);
}

// Everything `new` reads, checked before an icon is made.
struct NewTray {
  std::optional<std::string> id;
  std::optional<IconImage> icon;
  std::optional<TrayMenu> menu;
  std::optional<std::string> tooltip;
  std::optional<std::string> title;
  std::optional<std::string> parent;
  bool show_menu_on_left_click = true;
};

Result<NewTray> read_new(const Args& options, Invocation& inv) {
  const ResourceTable& resources = inv.webview->resources();
  NewTray out;
  auto id = options.optional_string("id");
  if (!id) return Error{id.error()};
  if (*id && (*id)->empty()) return options.invalid("id", "expected a non-empty string");
  out.id = *id;
  auto icon = icon_arg(options, "icon", resources);
  if (!icon) return Error{icon.error()};
  out.icon = std::move(*icon);
  auto menu = menu_arg(options, "menu", inv);
  if (!menu) return Error{menu.error()};
  out.menu = std::move(*menu);
  auto tooltip = options.optional_string("tooltip");
  if (!tooltip) return Error{tooltip.error()};
  out.tooltip = *tooltip;
  auto title = options.optional_string("title");
  if (!title) return Error{title.error()};
  out.title = *title;
  auto parent = parent_arg(options, "tempDirPath");
  if (!parent) return Error{parent.error()};
  out.parent = *parent;
  // A macOS notion (a picture the system tints); checked, then ignored here.
  if (auto as_template = options.optional_boolean("iconAsTemplate", false); !as_template) {
    return Error{as_template.error()};
  }
  auto on_left = options.optional_boolean("showMenuOnLeftClick", true);
  if (!on_left) return Error{on_left.error()};
  out.show_menu_on_left_click = *on_left;
  return out;
}

// Applies what `new` was given to a new, hidden icon, then shows it.
Result<void> set_up(Tray& tray, const NewTray& given, std::optional<Bytes> png) {
  if (given.parent) {
    if (auto done = tray.set_icon_parent(*given.parent); !done) return done;
  }
  if (auto done = tray.set_menu(given.menu); !done) return done;
  if (png) {
    if (auto done = tray.set_picture(std::move(png)); !done) return done;
  }
  if (auto done = tray.set_title(given.title); !done) return done;
  if (auto done = tray.set_tooltip(given.tooltip); !done) return done;
  tray.set_show_menu_on_left_click(given.show_menu_on_left_click);
  return tray.set_visible(true);
}

Command new_command(std::shared_ptr<TrayRegistry> trays) {
  return {RunOn::MainThread, [trays](Invocation inv) {
            if (!inv.app || !inv.webview) return inv.call.reject_text("the calling web view is gone");
            Args args(inv);
            static const json kNoOptions = json::object();
            Args options(kNoOptions, args.command());
            if (args.find("options")) {
              auto given = args.object("options");
              if (!given) return inv.call.reject_text(given.error());
              options = *given;
            }
            auto given = read_new(options, inv);
            if (!given) return inv.call.reject_text(given.error());
            const json* handler = args.find("handler");
            if (handler == nullptr) return inv.call.reject_text(args.missing("handler").message);
            std::string id = given->id ? *given->id : trays->fresh_id();
            if (trays->contains(id)) return inv.call.reject_text("a tray icon with the id \"" + id + "\" already exists");
            // A picture that cannot be read makes no icon at all.
            std::optional<Bytes> png;
            if (given->icon) {
              auto made = inv.app->backend().tray_icon_png(*given->icon);
              if (!made) return inv.call.reject_text(made.error());
              png = std::move(made).value();
            }
            // Opened last: from here on the icon closes the channel when it goes.
            PageLink* link = inv.app->page_link();
            if (!link) return inv.call.reject_text("the page bridge has no channels");
            auto channel = link->open_channel(inv, *handler);
            if (!channel) return inv.call.reject_text(args.invalid("handler", channel.error()).message);
            auto tray = Tray::make(inv.app->backend(), id, std::move(channel).value());
            if (!tray) return inv.call.reject_text(tray.error());
            if (auto done = set_up(**tray, *given, std::move(png)); !done) return inv.call.reject_text(done.error());
            auto rid = trays->add(std::move(tray).value(), *inv.webview);
            if (!rid) return inv.call.reject_text(rid.error());
            inv.call.resolve(json::array({*rid, id}));
          }};
}

}  // namespace

Module builtin_tray_module() {
  Module module;
  module.name = "tray";
  auto trays = std::make_shared<TrayRegistry>();
  // The icons go before the loop's end; their folders go with them.
  module.start = [trays](App& app) { app.on_exit([trays] { trays->clear(); }); };
  module.commands = {
      {"new", new_command(trays)},
      {"get_by_id", {RunOn::MainThread, [trays](Invocation inv) {
         auto id = Args(inv).string("id");
         if (!id) return inv.call.reject_text(id.error());
         if (!inv.webview) return inv.call.reject_text("the calling web view is gone");
         auto rid = trays->hold(*id, *inv.webview);
         inv.call.resolve(rid ? json(*rid) : json(nullptr));
       }}},
      {"remove_by_id", {RunOn::MainThread, [trays](Invocation inv) {
         auto id = Args(inv).string("id");
         if (!id) return inv.call.reject_text(id.error());
         if (!trays->remove(*id)) return inv.call.reject_text("no tray icon has the id \"" + *id + "\"");
         inv.call.resolve(nullptr);
       }}},
      {"set_icon", on_tray(set_icon)},
      {"set_menu", on_tray([](Tray& tray, const Args& args, Invocation& inv) -> Result<void> {
         auto menu = menu_arg(args, "menu", inv);
         if (!menu) return Error{menu.error()};
         return tray.set_menu(*menu);
       })},
      {"set_tooltip", text_setter("tooltip", &Tray::set_tooltip)},
      {"set_title", text_setter("title", &Tray::set_title)},
      {"set_visible", on_tray([](Tray& tray, const Args& args, Invocation&) -> Result<void> {
         auto visible = args.boolean("visible");
         if (!visible) return Error{visible.error()};
         return tray.set_visible(*visible);
       })},
      {"set_temp_dir_path", on_tray([](Tray& tray, const Args& args, Invocation&) -> Result<void> {
         auto parent = parent_arg(args, "path");
         if (!parent) return Error{parent.error()};
         return tray.set_icon_parent(*parent ? **parent : default_tray_icon_parent());
       })},
      {"set_show_menu_on_left_click", on_tray([](Tray& tray, const Args& args, Invocation&) -> Result<void> {
         auto on_left = args.boolean("onLeft");
         if (!on_left) return Error{on_left.error()};
         tray.set_show_menu_on_left_click(*on_left);
         return {};
       })},
      // Template pictures (ones the system tints to suit the menu bar) are a macOS
      // notion: the flag is checked and then ignored here.
      {"set_icon_as_template", on_tray([](Tray&, const Args& args, Invocation&) -> Result<void> {
         auto as_template = args.boolean("asTemplate");
         if (!as_template) return Error{as_template.error()};
         return {};
       })},
      {"set_icon_with_as_template", on_tray([](Tray& tray, const Args& args, Invocation& inv) -> Result<void> {
         auto as_template = args.boolean("asTemplate");
         if (!as_template) return Error{as_template.error()};
         return set_icon(tray, args, inv);
       })},
  };
  return module;
}

}  // namespace appshell::windowshell
