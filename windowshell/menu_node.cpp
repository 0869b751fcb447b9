/*
 * Edits and searches the tree of menu nodes, and converts the default menu's model into it. Kinds
 * map to the page's names through one table that is read in both directions. Insertion and removal
 * first check that the target holds items and that the position is in range, then change the
 * shared item list in place. Insertion checks every item before it inserts any, so a refused call
 * leaves the menu unchanged.
 */
#include "windowshell/menu_node.h"

#include <algorithm>
#include <array>
#include <utility>

namespace appshell::windowshell {

namespace {

constexpr std::array<std::pair<MenuNodeKind, std::string_view>, 6> kKindNames = {{
    {MenuNodeKind::Menu, "Menu"},
    {MenuNodeKind::Submenu, "Submenu"},
    {MenuNodeKind::Normal, "MenuItem"},
    {MenuNodeKind::Check, "Check"},
    {MenuNodeKind::Icon, "Icon"},
    {MenuNodeKind::Predefined, "Predefined"},
}};

// The caller passes `last` as the size for insertion, where one past the end is allowed, and as
// the size minus one for removal.
std::string out_of_range(std::size_t position, const MenuNode& menu, std::size_t last) {
  return "position " + std::to_string(position) + " is out of range: the " +
         std::string(menu_kind_name(menu.kind)) + " has " + std::to_string(menu.items.size()) +
         " items (positions 0 to " + std::to_string(last) + ")";
}

// The model stores titles cleaned, the tree as given: each "&" kept as one.
std::string escaped_title(std::string_view title) {
  std::string out;
  // Doubles each ampersand, so a cleaned model title such as "Save & Quit" becomes "Save && Quit"
  // and cleans back to "Save & Quit" when shown.
  for (char c : title) {
    out += c;
    if (c == '&') out += '&';
  }
  return out;
}

Result<void> check_holder(const MenuNode& menu) {
  if (holds_items(menu)) return {};
  return Error{"a " + std::string(menu_kind_name(menu.kind)) + " holds no items"};
}

}  // namespace

std::string_view menu_kind_name(MenuNodeKind kind) {
  for (const auto& [k, name] : kKindNames) {
    if (k == kind) return name;
  }
  return "";
}

std::optional<MenuNodeKind> parse_menu_kind(std::string_view name) {
  for (const auto& [kind, n] : kKindNames) {
    if (n == name) return kind;
  }
  return std::nullopt;
}

bool holds_items(const MenuNode& node) {
  return node.kind == MenuNodeKind::Menu || node.kind == MenuNodeKind::Submenu;
}

Result<void> insert_menu_items(MenuNode& menu, const std::vector<std::shared_ptr<MenuNode>>& items,
                               std::size_t position) {
  if (auto ok = check_holder(menu); !ok) return ok;
  if (position > menu.items.size()) return Error{out_of_range(position, menu, menu.items.size())};
  for (const auto& item : items) {
    if (!item) return Error{"an item is missing"};
    if (item->kind == MenuNodeKind::Menu) return Error{"a Menu cannot be an item of another menu"};
    // Checks whether `menu` sits below the item, which also catches a submenu inserted into
    // itself; such an insertion would make a cycle.
    if (menu_tree_holds(*item, menu)) return Error{"a submenu cannot hold itself"};
  }
  menu.items.insert(menu.items.begin() + static_cast<std::ptrdiff_t>(position), items.begin(), items.end());
  return {};
}

Result<void> remove_menu_item(MenuNode& menu, const MenuNode& item) {
  if (auto ok = check_holder(menu); !ok) return ok;
  // Compares addresses, not ids, so only this very node matches, even when another item has the
  // same id.
  auto it = std::find_if(menu.items.begin(), menu.items.end(), [&](const auto& held) { return held.get() == &item; });
  if (it == menu.items.end()) return Error{"the item " + item.id + " is not in the menu " + menu.id};
  menu.items.erase(it);
  return {};
}

Result<std::shared_ptr<MenuNode>> remove_menu_item_at(MenuNode& menu, std::size_t position) {
  if (auto ok = check_holder(menu); !ok) return Error{ok.error()};
  if (position >= menu.items.size()) {
    // An empty list gets its own message because size minus one would wrap around for an unsigned
    // size.
    if (menu.items.empty()) return Error{"position " + std::to_string(position) + " is out of range: the " +
                                         std::string(menu_kind_name(menu.kind)) + " has no items"};
    return Error{out_of_range(position, menu, menu.items.size() - 1)};
  }
  // The shared pointer is copied before the erase, so the removed node stays alive for the caller.
  auto removed = menu.items[position];
  menu.items.erase(menu.items.begin() + static_cast<std::ptrdiff_t>(position));
  return removed;
}

std::shared_ptr<MenuNode> find_menu_node(const MenuNode& root, std::string_view id) {
  for (const auto& item : root.items) {
    // `root` itself is never matched, only what lies below it. Each item is tested before its own
    // subtree, so the first match in depth-first order wins.
    if (item->id == id) return item;
    if (auto below = find_menu_node(*item, id)) return below;
  }
  return nullptr;
}

bool menu_tree_holds(const MenuNode& root, const MenuNode& node) {
  if (&root == &node) return true;
  return std::any_of(root.items.begin(), root.items.end(),
                     [&](const auto& item) { return menu_tree_holds(*item, node); });
}

std::shared_ptr<MenuNode> menu_node_from_model(const Menu& menu) {
  auto made = [](MenuNodeKind kind, const std::string& id, std::string_view title) {
    auto node = std::make_shared<MenuNode>();
    node->kind = kind;
    node->id = id;
    node->text = escaped_title(title);
    return node;
  };
  // The root Menu gets no title. The other titles are escaped so the tree shows the model's
  // cleaned text literally.
  auto root = made(MenuNodeKind::Menu, menu.id, "");
  for (const Submenu& submenu : menu.submenus) {
    auto sub = made(MenuNodeKind::Submenu, submenu.id, submenu.title);
    sub->enabled = submenu.enabled;
    for (const MenuItem& item : submenu.items) {
      // Every model item becomes Predefined and keeps its role and About details; accelerator and
      // icon stay unset.
      auto standard = made(MenuNodeKind::Predefined, item.id, item.title);
      standard->role = item.role;
      standard->about = item.about;
      sub->items.push_back(std::move(standard));
    }
    root->items.push_back(std::move(sub));
  }
  return root;
}

}  // namespace appshell::windowshell
