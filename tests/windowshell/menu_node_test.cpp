// The tree of page menus: inserting and removing at the bounds, the refusals that
// keep it a tree, lookups, and how a platform shows it.
#include "windowshell/menu_node.h"

#include <gtest/gtest.h>

#include "windowshell/menu_arrangement.h"

namespace appshell::windowshell {
namespace {

// Builds a bare node of the given kind with its id and optional text. Every other field keeps its
// default.
std::shared_ptr<MenuNode> node(MenuNodeKind kind, std::string id, std::string text = {}) {
  auto out = std::make_shared<MenuNode>();
  out->kind = kind;
  out->id = std::move(id);
  out->text = std::move(text);
  return out;
}

// A Predefined node that carries a standard role.
std::shared_ptr<MenuNode> standard(MenuRole role, std::string id) {
  auto out = node(MenuNodeKind::Predefined, std::move(id));
  out->role = role;
  return out;
}

// Returns the ids of the direct children only, in order.
std::vector<std::string> ids(const MenuNode& menu) {
  std::vector<std::string> out;
  for (const auto& item : menu.items) out.push_back(item->id);
  return out;
}

// With two items, insertion positions run from 0 to 2, and 2 appends at the end. Position 3 is
// refused with a message giving the count and the valid range.
TEST(MenuNode, InsertsAtEveryPositionFromTheStartToTheEndAndRefusesPastIt) {
  struct Case {
    std::size_t position;
    std::vector<std::string> after;  // empty: refused
    std::string error;
  };
  const Case cases[] = {
      {0, {"x", "a", "b"}, ""},
      {1, {"a", "x", "b"}, ""},
      {2, {"a", "b", "x"}, ""},
      {3, {}, "position 3 is out of range: the Submenu has 2 items (positions 0 to 2)"},
  };
  for (const Case& c : cases) {
    // A fresh menu for each case keeps one case's insertion out of the next.
    auto menu = node(MenuNodeKind::Submenu, "m");
    menu->items = {node(MenuNodeKind::Normal, "a"), node(MenuNodeKind::Normal, "b")};
    auto result = insert_menu_items(*menu, {node(MenuNodeKind::Normal, "x")}, c.position);
    if (c.after.empty()) {
      ASSERT_FALSE(result.ok()) << c.position;
      EXPECT_EQ(result.error(), c.error);
      // A refused insertion leaves the items as they were.
      EXPECT_EQ(ids(*menu), (std::vector<std::string>{"a", "b"}));
    } else {
      ASSERT_TRUE(result.ok()) << result.error();
      EXPECT_EQ(ids(*menu), c.after);
    }
  }
}

// Removal accepts only positions 0 to size-1, one fewer than insertion, and returns the removed
// node. Once the menu is empty, the message changes to "has no items".
TEST(MenuNode, RemovesAtTheLastPositionAndRefusesOneFurther) {
  auto menu = node(MenuNodeKind::Menu, "m");
  menu->items = {node(MenuNodeKind::Submenu, "a"), node(MenuNodeKind::Submenu, "b")};
  auto past = remove_menu_item_at(*menu, 2);
  ASSERT_FALSE(past.ok());
  EXPECT_EQ(past.error(), "position 2 is out of range: the Menu has 2 items (positions 0 to 1)");
  auto last = remove_menu_item_at(*menu, 1);
  ASSERT_TRUE(last.ok());
  EXPECT_EQ((*last)->id, "b");
  ASSERT_TRUE(remove_menu_item_at(*menu, 0).ok());
  auto empty = remove_menu_item_at(*menu, 0);
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.error(), "position 0 is out of range: the Menu has no items");
}

// The lookup reaches an item nested inside a submenu and returns the same shared pointer. After
// removal, neither the lookup nor the holds check sees it. A second removal is refused, and the
// message names the item's id and the menu's id.
TEST(MenuNode, ARemovedItemIsNoLongerFoundBelowTheMenu) {
  auto menu = node(MenuNodeKind::Menu, "m");
  auto sub = node(MenuNodeKind::Submenu, "s");
  auto item = node(MenuNodeKind::Normal, "i");
  ASSERT_TRUE(insert_menu_items(*sub, {item}, 0).ok());
  ASSERT_TRUE(insert_menu_items(*menu, {sub}, 0).ok());
  EXPECT_EQ(find_menu_node(*menu, "i"), item);
  EXPECT_TRUE(menu_tree_holds(*menu, *item));
  ASSERT_TRUE(remove_menu_item(*sub, *item).ok());
  EXPECT_EQ(find_menu_node(*menu, "i"), nullptr);
  EXPECT_FALSE(menu_tree_holds(*menu, *item));
  auto again = remove_menu_item(*sub, *item);
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error(), "the item i is not in the menu s");
}

// Refused cases: a Menu used as an item, a submenu put into itself, a submenu put into its own
// child (which would form a cycle), and an item put into a leaf kind. The last part of each
// message names the kind.
TEST(MenuNode, RefusesWhatWouldNotBeATree) {
  auto menu = node(MenuNodeKind::Menu, "m");
  auto outer = node(MenuNodeKind::Submenu, "outer");
  auto inner = node(MenuNodeKind::Submenu, "inner");
  ASSERT_TRUE(insert_menu_items(*outer, {inner}, 0).ok());
  struct Case {
    MenuNode* into;
    std::shared_ptr<MenuNode> item;
    std::string error;
  };
  auto leaf = node(MenuNodeKind::Check, "c");
  const Case cases[] = {
      {outer.get(), node(MenuNodeKind::Menu, "other"), "a Menu cannot be an item of another menu"},
      {inner.get(), outer, "a submenu cannot hold itself"},
      {outer.get(), outer, "a submenu cannot hold itself"},
      {leaf.get(), node(MenuNodeKind::Normal, "n"), "a Check holds no items"},
  };
  for (const Case& c : cases) {
    // The valid "fine" item comes first in each batch, to show that the checks run before anything
    // is inserted.
    auto result = insert_menu_items(*c.into, {node(MenuNodeKind::Normal, "fine"), c.item}, 0);
    ASSERT_FALSE(result.ok()) << c.error;
    EXPECT_EQ(result.error(), c.error);
  }
  // Refused as a whole: the good item before the bad one was not put in either.
  EXPECT_EQ(ids(*outer), (std::vector<std::string>{"inner"}));
  EXPECT_TRUE(inner->items.empty());
}

// The name and parse functions are inverses for all six kinds. Normal's name is "MenuItem", and
// the lowercase "menu" is not recognized.
TEST(MenuNode, KindNamesRoundTripAndOthersAreUnknown) {
  for (auto kind : {MenuNodeKind::Menu, MenuNodeKind::Submenu, MenuNodeKind::Normal, MenuNodeKind::Check,
                    MenuNodeKind::Icon, MenuNodeKind::Predefined}) {
    EXPECT_EQ(parse_menu_kind(menu_kind_name(kind)), kind);
  }
  EXPECT_EQ(menu_kind_name(MenuNodeKind::Normal), "MenuItem");
  EXPECT_EQ(parse_menu_kind("menu"), std::nullopt);
}

// Checks Linux's view of the tree built below.
TEST(MenuNode, ShownOnLinuxWithNestedSubmenusPageItemsAndOnlyTheRolesItHas) {
  auto menu = node(MenuNodeKind::Menu, "m");
  auto file = node(MenuNodeKind::Submenu, "file", "&File");
  auto check = node(MenuNodeKind::Check, "check", "Sound");
  check->checked = true;
  check->accelerator = Shortcut{kControl, "k"};
  auto nested = node(MenuNodeKind::Submenu, "more", "More");
  nested->enabled = false;
  nested->items = {node(MenuNodeKind::Normal, "deep", "Deep")};
  // Hide has no counterpart on Linux, so the separators around it fold into one.
  file->items = {standard(MenuRole::Separator, "s0"), check, standard(MenuRole::Separator, "s1"),
                 standard(MenuRole::Hide, "hide"), standard(MenuRole::Separator, "s2"), nested,
                 standard(MenuRole::Separator, "s3")};
  // The lone Normal item sits directly in the Menu, next to the File submenu.
  menu->items = {node(MenuNodeKind::Normal, "lone", "Lone"), file};

  // Only submenus become entries of the bar; the bare item at the top is left out. "&File" is
  // shown as "File".
  ArrangedMenu bar = arrange_menu_node(*menu, linux_menu_arrangement());
  ASSERT_EQ(bar.submenus.size(), 1u);  // the lone item shows only in a pop-up
  const ArrangedSubmenu& shown = bar.submenus[0];
  EXPECT_EQ(shown.title, "File");
  // Of the seven File items, the leading separator, Hide and the trailing separator drop out. The
  // separators on either side of Hide fold into one, leaving Check, separator, Submenu.
  ASSERT_EQ(shown.items.size(), 3u);
  EXPECT_EQ(shown.items[0].kind, ArrangedKind::Check);
  EXPECT_TRUE(shown.items[0].checked);
  EXPECT_EQ(shown.items[0].shortcut, (Shortcut{kControl, "k"}));
  EXPECT_EQ(shown.items[1].kind, ArrangedKind::Standard);
  EXPECT_EQ(shown.items[1].role, MenuRole::Separator);
  EXPECT_EQ(shown.items[2].kind, ArrangedKind::Submenu);
  // The disabled state and the nested item carry through into the arranged submenu.
  EXPECT_FALSE(shown.items[2].enabled);
  ASSERT_EQ(shown.items[2].items.size(), 1u);
  EXPECT_EQ(shown.items[2].items[0].id, "deep");

  // Arranges the Menu's direct items for a pop-up, so the lone item appears here alongside File.
  auto popped = arrange_menu_items(*menu, linux_menu_arrangement());
  ASSERT_EQ(popped.size(), 2u);
  EXPECT_EQ(popped[0].id, "lone");
  EXPECT_EQ(popped[0].kind, ArrangedKind::Normal);
}

// The model becomes a Menu node holding Submenu nodes, which hold Predefined nodes. The title "Tom
// & Jerry" comes out unchanged, so a single ampersand from the model is not treated as a mnemonic
// mark. The Copy role maps to Linux's "copy" action.
TEST(MenuNode, TheDefaultModelBecomesSubmenusOfStandardItemsWithTheSameTitles) {
  Menu model{"menu-1", {{"sub", "Tom & Jerry", true, {{"item", MenuRole::Copy, "Copy", std::nullopt}}}}};
  auto tree = menu_node_from_model(model);
  ASSERT_EQ(tree->items.size(), 1u);
  EXPECT_EQ(tree->kind, MenuNodeKind::Menu);
  EXPECT_EQ(tree->items[0]->kind, MenuNodeKind::Submenu);
  EXPECT_EQ(tree->items[0]->items[0]->kind, MenuNodeKind::Predefined);
  ArrangedMenu shown = arrange_menu_node(*tree, linux_menu_arrangement());
  EXPECT_EQ(shown.submenus[0].title, "Tom & Jerry");
  EXPECT_EQ(shown.submenus[0].items[0].action, "copy");
}

}  // namespace
}  // namespace appshell::windowshell
