// The built-in menu module: menus and items that a page makes, kept as resources of
// its web view and named by [rid, kind]; create_default builds one of the default
// shape. Every command but create_default runs on the main thread, where the trees
// are read and changed and where the backend shows them.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "windowshell/app.h"
#include "windowshell/builtin_modules.h"
#include "windowshell/command_args.h"
#include "windowshell/default_menu.h"
#include "windowshell/menu_accelerator.h"
#include "windowshell/menu_resource.h"
#include "windowshell/menu_title.h"

namespace appshell::windowshell {

namespace {

using nlohmann::json;

// A page's menu that is on show, and the web view whose page hears its items.
struct ShownMenu {
  std::shared_ptr<MenuNode> root;
  std::string owner;
};

// What the module has put on show: the application's bar and the windows' own.
struct MenuBars {
  std::optional<ShownMenu> app;
  std::map<std::string, ShownMenu, std::less<>> windows;  // by window label
};

using MenuOp = std::function<Result<json>(App&, Webview&, MenuNode&, const Args&)>;

// A command on the menu or item named by `rid` and `kind`.
Command on_menu(MenuOp op) {
  return {RunOn::MainThread, [op = std::move(op)](Invocation inv) {
            if (!inv.app || !inv.webview) return inv.call.reject_text("the calling web view is gone");
            Args args(inv);
            auto rid = args.integer<ResourceId>("rid");
            if (!rid) return inv.call.reject_text(rid.error());
            auto kind = args.string("kind");
            if (!kind) return inv.call.reject_text(kind.error());
            auto node = find_menu_resource(inv.webview->resources(), *rid, *kind);
            if (!node) return inv.call.reject_text(node.error());
            settle_with(inv.call, op(*inv.app, *inv.webview, **node, args));
          }};
}

// The item's id in `table`: the one handed out before while it still names the item,
// else a new one.
ResourceId rid_for(ResourceTable& table, const std::shared_ptr<MenuNode>& node) {
  if (node->rid != 0) {
    auto held = table.get<MenuResource>(node->rid);
    if (held && (*held)->node == node) return node->rid;
  }
  node->rid = table.insert(std::make_shared<MenuResource>(node));
  return node->rid;
}

// [rid, id, kind]: what the page needs to address an item it did not make itself.
json item_answer(Webview& webview, const std::shared_ptr<MenuNode>& node) {
  return json::array({rid_for(webview.resources(), node), node->id, menu_kind_name(node->kind)});
}

Result<std::vector<std::shared_ptr<MenuNode>>> read_refs(const ResourceTable& table, const Args& args,
                                                        std::string_view name) {
  const json* refs = args.find(name);
  if (!refs) return args.missing(name);
  if (!refs->is_array()) return args.invalid(name, "expected a list of [rid, kind]");
  std::vector<std::shared_ptr<MenuNode>> out;
  for (const json& ref : *refs) {
    auto node = find_menu_ref(table, ref);
    if (!node) return args.invalid(name, node.error());
    out.push_back(std::move(node).value());
  }
  return out;
}

// {rgba: [bytes], width, height}; null takes the icon away. A number would be an
// image's resource id, and no command of this shell makes images.
Result<std::optional<MenuIcon>> read_icon(const ResourceTable& table, const Args& args) {
  const json* value = args.find("icon");
  if (!value) return std::optional<MenuIcon>{};
  if (auto rid = json_integer<ResourceId>(*value)) {
    if (!table.get<Resource>(*rid)) return Error{invalid_resource_text(*rid)};
    return args.invalid("icon", "the resource id " + std::to_string(*rid) + " is not an image");
  }
  auto icon = args.object("icon");
  if (!icon) return Error{icon.error()};
  auto width = icon->integer<std::uint32_t>("width");
  if (!width) return Error{width.error()};
  auto height = icon->integer<std::uint32_t>("height");
  if (!height) return Error{height.error()};
  const json* rgba = icon->find("rgba");
  if (!rgba) return icon->missing("rgba");
  const std::uint64_t want = std::uint64_t{*width} * *height * 4;
  if (*width == 0 || *height == 0 || !rgba->is_array() || rgba->size() != want) {
    return args.invalid("icon", "expected `rgba` of width × height × 4 bytes and a width and height above 0");
  }
  MenuIcon out{{}, *width, *height};
  out.rgba.reserve(rgba->size());
  for (const json& byte : *rgba) {
    auto b = json_integer<std::uint8_t>(byte);
    if (!b) return args.invalid("icon", "a byte of `rgba` is not from 0 to 255");
    out.rgba.push_back(*b);
  }
  return std::optional<MenuIcon>(std::move(out));
}

Result<std::optional<Shortcut>> read_accelerator(const Args& args) {
  auto text = args.optional_string("accelerator");
  if (!text) return Error{text.error()};
  if (!*text) return std::optional<Shortcut>{};
  auto shortcut = parse_accelerator(**text, target_menu_arrangement());
  if (!shortcut) return Error{shortcut.error()};
  return std::optional<Shortcut>(*shortcut);
}

// "Copy", or {"About": {name, version, …}} for an About with details.
Result<void> read_predefined(App& app, const Args& options, MenuNode& node) {
  const json* item = options.find("item");
  if (!item) return options.missing("item");
  std::string name;
  const json* details = nullptr;
  if (item->is_string()) {
    name = item->get<std::string>();
  } else if (item->is_object() && item->size() == 1) {
    name = item->begin().key();
    details = &item->begin().value();
  }
  auto role = parse_menu_role(name);
  if (!role) return options.invalid("item", "expected a standard item's name, such as \"Copy\" or \"Separator\"");
  if (details && *role != MenuRole::About) return options.invalid("item", "only About takes details");
  node.role = *role;
  if (details && !details->is_null()) {
    Args about(*details, options.command());
    AboutDetails out;
    std::pair<const char*, std::optional<std::string>*> texts[] = {
        {"name", &out.name},         {"version", &out.version},   {"shortVersion", &out.short_version},
        {"comments", &out.comments}, {"copyright", &out.copyright}, {"license", &out.license},
        {"website", &out.website},   {"websiteLabel", &out.website_label}, {"credits", &out.credits}};
    for (auto& [key, field] : texts) {
      auto text = about.optional_string(key);
      if (!text) return Error{text.error()};
      *field = *text;
    }
    if (const json* authors = about.find("authors")) {
      if (!authors->is_array()) return about.invalid("authors", "expected a list of texts");
      std::vector<std::string> names;
      for (const json& a : *authors) {
        if (!a.is_string()) return about.invalid("authors", "expected a list of texts");
        names.push_back(a.get<std::string>());
      }
      out.authors = std::move(names);
    }
    node.about = std::move(out);
  }
  RoleTitle title = role_default_title(*role);
  node.text = title.text;
  if (title.followed_by_app_name) node.text += app.backend().application_name();
  return {};
}

Result<json> make_node(App& app, Webview& webview, const Args& args) {
  auto kind_name = args.string("kind");
  if (!kind_name) return Error{kind_name.error()};
  auto kind = parse_menu_kind(*kind_name);
  if (!kind) {
    return args.invalid("kind", "expected \"Menu\", \"Submenu\", \"MenuItem\", \"Check\", \"Icon\" or \"Predefined\"");
  }
  json none = json::object();
  Args options(none, args.command());
  if (args.find("options")) {
    auto given = args.object("options");
    if (!given) return Error{given.error()};
    options = *given;
  }
  auto node = std::make_shared<MenuNode>();
  node->kind = *kind;
  auto id = options.optional_string("id");
  if (!id) return Error{id.error()};
  node->id = *id && !(*id)->empty() ? **id : next_menu_id();
  if (*kind == MenuNodeKind::Predefined) {
    if (auto ok = read_predefined(app, options, *node); !ok) return Error{ok.error()};
  }
  auto text = options.optional_string("text");
  if (!text) return Error{text.error()};
  if (*text) node->text = **text;
  auto enabled = options.optional_boolean("enabled", true);
  if (!enabled) return Error{enabled.error()};
  node->enabled = *enabled;
  if (*kind == MenuNodeKind::Normal || *kind == MenuNodeKind::Check || *kind == MenuNodeKind::Icon) {
    auto accelerator = read_accelerator(options);
    if (!accelerator) return Error{accelerator.error()};
    node->accelerator = *accelerator;
  }
  if (*kind == MenuNodeKind::Check) {
    auto checked = options.optional_boolean("checked", false);
    if (!checked) return Error{checked.error()};
    node->checked = *checked;
  }
  if (*kind == MenuNodeKind::Icon) {
    auto icon = read_icon(webview.resources(), options);
    if (!icon) return Error{icon.error()};
    node->icon = std::move(icon).value();
  }
  if (holds_items(*node) && options.find("items")) {
    auto items = read_refs(webview.resources(), options, "items");
    if (!items) return Error{items.error()};
    if (auto ok = insert_menu_items(*node, *items, 0); !ok) return Error{ok.error()};
  }
  const ResourceId rid = rid_for(webview.resources(), node);
  return json::array({rid, node->id});
}

Result<NativeWindow*> target_window(App& app, Webview& webview, const Args& args) {
  auto label = args.optional_string("window");
  if (!label) return Error{label.error()};
  const std::string name = *label ? **label : webview.window_label();
  auto window = app.window(name);
  if (!window || !window->native()) return Error{"there is no window labelled \"" + name + "\""};
  return window->native();
}

Result<void> show_app_menu(App& app, const ShownMenu& shown) {
  return app.backend().set_app_menu_bar(arrange_menu_node(*shown.root, target_menu_arrangement()),
                                        menu_activation(app, shown.root, shown.owner));
}

Result<void> show_window_menu(App& app, NativeWindow& window, const ShownMenu& shown) {
  return app.backend().set_window_menu_bar(window, arrange_menu_node(*shown.root, target_menu_arrangement()),
                                           menu_activation(app, shown.root, shown.owner));
}

// After a change to `node`: every bar that shows it is shown again.
Result<void> refresh(App& app, MenuBars& bars, const MenuNode& node) {
  if (bars.app && menu_tree_holds(*bars.app->root, node)) {
    if (auto ok = show_app_menu(app, *bars.app); !ok) return ok;
  }
  for (auto it = bars.windows.begin(); it != bars.windows.end();) {
    auto window = app.window(it->first);
    if (!window || !window->native()) {
      it = bars.windows.erase(it);
      continue;
    }
    if (menu_tree_holds(*it->second.root, node)) {
      if (auto ok = show_window_menu(app, *window->native(), it->second); !ok) return ok;
    }
    ++it;
  }
  return {};
}

// A change to a menu or item, shown wherever it is on show; answers null.
Command change(std::shared_ptr<MenuBars> bars,
               std::function<Result<void>(App&, Webview&, MenuNode&, const Args&)> apply) {
  return on_menu([bars, apply = std::move(apply)](App& app, Webview& webview, MenuNode& node,
                                                  const Args& args) -> Result<json> {
    if (auto ok = apply(app, webview, node, args); !ok) return Error{ok.error()};
    if (auto ok = refresh(app, *bars, node); !ok) return Error{ok.error()};
    return json(nullptr);
  });
}

Result<void> need_kind(const MenuNode& node, std::initializer_list<MenuNodeKind> kinds, std::string_view what) {
  for (MenuNodeKind kind : kinds) {
    if (node.kind == kind) return {};
  }
  return Error{"a " + std::string(menu_kind_name(node.kind)) + " has no " + std::string(what)};
}

Result<void> add_items(const ResourceTable& table, MenuNode& menu, const Args& args, std::optional<std::size_t> at) {
  auto items = read_refs(table, args, "items");
  if (!items) return Error{items.error()};
  std::size_t position = at.value_or(menu.items.size());
  return insert_menu_items(menu, *items, position);
}

Command macos_only(std::string command, std::string what) {
  return {RunOn::Inline, [text = command + ": " + what + " exists on macOS only"](Invocation inv) {
            inv.call.reject_text(text);
          }};
}

// A menu of the application as a whole, or of one window.
Command set_as_menu(std::shared_ptr<MenuBars> bars, bool whole_app) {
  return {RunOn::MainThread, [bars, whole_app](Invocation inv) {
            if (!inv.app || !inv.webview) return inv.call.reject_text("the calling web view is gone");
            App& app = *inv.app;
            Args args(inv);
            auto rid = args.integer<ResourceId>("rid");
            if (!rid) return inv.call.reject_text(rid.error());
            auto root = find_menu_resource(inv.webview->resources(), *rid, "Menu");
            if (!root) return inv.call.reject_text(root.error());
            ShownMenu shown{*root, inv.webview->label()};
            if (whole_app) {
              if (auto ok = show_app_menu(app, shown); !ok) return inv.call.reject_text(ok.error());
              bars->app = std::move(shown);
              return inv.call.resolve(nullptr);
            }
            auto window = target_window(app, *inv.webview, args);
            if (!window) return inv.call.reject_text(window.error());
            if (auto ok = show_window_menu(app, **window, shown); !ok) return inv.call.reject_text(ok.error());
            auto label = args.optional_string("window");
            bars->windows[*label ? **label : inv.webview->window_label()] = std::move(shown);
            inv.call.resolve(nullptr);
          }};
}

}  // namespace

Module builtin_menu_module() {
  auto bars = std::make_shared<MenuBars>();
  Module module;
  module.name = "menu";
  module.commands = {
      // A further menu of the default shape, installed nowhere; answers [rid, id].
      // A task: every creation is posted to the main thread and waited for.
      {"create_default", {RunOn::Task, [](Invocation inv) {
         if (!inv.app || !inv.webview) return inv.call.reject_text("the calling web view is gone");
         auto menu = build_default_menu(*inv.app);
         if (!menu) return inv.call.reject_text(menu.error());
         std::string id = menu->id;
         ResourceId rid = inv.webview->resources().insert(std::make_shared<MenuResource>(menu_node_from_model(*menu)));
         inv.call.resolve(json::array({rid, id}));
       }}},
      // {kind, options}: answers [rid, id].
      {"new", {RunOn::MainThread, [](Invocation inv) {
         if (!inv.app || !inv.webview) return inv.call.reject_text("the calling web view is gone");
         settle_with(inv.call, make_node(*inv.app, *inv.webview, Args(inv)));
       }}},
      {"append", change(bars, [](App&, Webview& w, MenuNode& menu, const Args& args) {
         return add_items(w.resources(), menu, args, std::nullopt);
       })},
      {"prepend", change(bars, [](App&, Webview& w, MenuNode& menu, const Args& args) {
         return add_items(w.resources(), menu, args, 0);
       })},
      {"insert", change(bars, [](App&, Webview& w, MenuNode& menu, const Args& args) -> Result<void> {
         auto position = args.integer<std::uint32_t>("position");
         if (!position) return Error{position.error()};
         return add_items(w.resources(), menu, args, *position);
       })},
      {"remove", change(bars, [](App&, Webview& w, MenuNode& menu, const Args& args) -> Result<void> {
         const json* ref = args.find("item");
         if (!ref) return args.missing("item");
         auto item = find_menu_ref(w.resources(), *ref);
         if (!item) return args.invalid("item", item.error());
         return remove_menu_item(menu, **item);
       })},
      // Answers the removed item as [rid, id, kind].
      {"remove_at", on_menu([bars](App& app, Webview& w, MenuNode& menu, const Args& args) -> Result<json> {
         auto position = args.integer<std::uint32_t>("position");
         if (!position) return Error{position.error()};
         auto removed = remove_menu_item_at(menu, *position);
         if (!removed) return Error{removed.error()};
         if (auto ok = refresh(app, *bars, menu); !ok) return Error{ok.error()};
         return item_answer(w, *removed);
       })},
      // [[rid, id, kind], …] in order.
      {"items", on_menu([](App&, Webview& w, MenuNode& menu, const Args&) -> Result<json> {
         if (!holds_items(menu)) return Error{"a " + std::string(menu_kind_name(menu.kind)) + " holds no items"};
         json out = json::array();
         for (const auto& item : menu.items) out.push_back(item_answer(w, item));
         return out;
       })},
      // The item with that id anywhere below, as [rid, id, kind]; null for none.
      {"get", on_menu([](App&, Webview& w, MenuNode& menu, const Args& args) -> Result<json> {
         auto id = args.string("id");
         if (!id) return Error{id.error()};
         auto found = find_menu_node(menu, *id);
         return found ? item_answer(w, found) : json(nullptr);
       })},
      // {window, at}: over that window (the caller's by default), at a position in
      // it ({x, y}, {"Physical": {x, y}} or {"Logical": {x, y}}) or at the pointer.
      {"popup", on_menu([](App& app, Webview& w, MenuNode& menu, const Args& args) -> Result<json> {
         if (!holds_items(menu)) return Error{"a " + std::string(menu_kind_name(menu.kind)) + " does not pop up"};
         auto window = target_window(app, w, args);
         if (!window) return Error{window.error()};
         std::optional<PhysicalPosition> at;
         if (const json* given = args.find("at")) {
           json value = *given;
           double scale = 1;
           if (value.is_object() && value.contains("Logical")) {
             auto s = (*window)->scale_factor();
             if (!s) return Error{s.error()};
             scale = *s;
             value = value["Logical"];
           } else if (value.is_object() && value.contains("Physical")) {
             value = value["Physical"];
           }
           if (!value.is_object() || !value.contains("x") || !value.contains("y") || !value["x"].is_number() ||
               !value["y"].is_number()) {
             return args.invalid("at", "expected `x` and `y`");
           }
           auto p = to_physical(LogicalPosition{value["x"].get<double>(), value["y"].get<double>()}, scale);
           if (!p) return args.invalid("at", p.error());
           at = *p;
         }
         auto self = find_menu_resource(w.resources(), *args.integer<ResourceId>("rid"), *args.string("kind"));
         if (!self) return Error{self.error()};
         auto shown = app.backend().popup_menu(**window, shown_menu_items(menu), at,
                                               menu_activation(app, *self, w.label()));
         if (!shown) return Error{shown.error()};
         return json(nullptr);
       })},
      {"set_as_app_menu", set_as_menu(bars, true)},
      {"set_as_window_menu", set_as_menu(bars, false)},
      {"set_as_windows_menu_for_nsapp",
       macos_only("set_as_windows_menu_for_nsapp", "the application's window menu")},
      {"set_as_help_menu_for_nsapp", macos_only("set_as_help_menu_for_nsapp", "the application's help menu")},
      {"text", on_menu([](App&, Webview&, MenuNode& node, const Args&) -> Result<json> { return json(node.text); })},
      {"set_text", change(bars, [](App&, Webview&, MenuNode& node, const Args& args) -> Result<void> {
         auto text = args.string("text");
         if (!text) return Error{text.error()};
         node.text = *text;
         return {};
       })},
      {"is_enabled",
       on_menu([](App&, Webview&, MenuNode& node, const Args&) -> Result<json> { return json(node.enabled); })},
      {"set_enabled", change(bars, [](App&, Webview&, MenuNode& node, const Args& args) -> Result<void> {
         auto enabled = args.boolean("enabled");
         if (!enabled) return Error{enabled.error()};
         node.enabled = *enabled;
         return {};
       })},
      // A text such as "CmdOrCtrl+Shift+K"; null takes the shortcut away.
      {"set_accelerator", change(bars, [](App&, Webview&, MenuNode& node, const Args& args) -> Result<void> {
         if (auto ok = need_kind(node, {MenuNodeKind::Normal, MenuNodeKind::Check, MenuNodeKind::Icon},
                                 "accelerator of its own");
             !ok) {
           return ok;
         }
         auto accelerator = read_accelerator(args);
         if (!accelerator) return Error{accelerator.error()};
         node.accelerator = *accelerator;
         return {};
       })},
      {"is_checked", on_menu([](App&, Webview&, MenuNode& node, const Args&) -> Result<json> {
         if (auto ok = need_kind(node, {MenuNodeKind::Check}, "check mark"); !ok) return Error{ok.error()};
         return json(node.checked);
       })},
      {"set_checked", change(bars, [](App&, Webview&, MenuNode& node, const Args& args) -> Result<void> {
         if (auto ok = need_kind(node, {MenuNodeKind::Check}, "check mark"); !ok) return ok;
         auto checked = args.boolean("checked");
         if (!checked) return Error{checked.error()};
         node.checked = *checked;
         return {};
       })},
      {"set_icon", change(bars, [](App&, Webview& w, MenuNode& node, const Args& args) -> Result<void> {
         if (auto ok = need_kind(node, {MenuNodeKind::Icon}, "icon"); !ok) return ok;
         auto icon = read_icon(w.resources(), args);
         if (!icon) return Error{icon.error()};
         node.icon = std::move(icon).value();
         return {};
       })},
  };
  return module;
}

}  // namespace appshell::windowshell
