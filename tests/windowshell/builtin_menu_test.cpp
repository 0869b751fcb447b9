// The menu module's commands on menus that a page makes: items as resources of the
// calling web view, round trips of their state, the refusals, the bars and pop-ups
// they put on show, and the event a chosen page item sends.
#include <gtest/gtest.h>

#include <functional>

#include "tests/windowshell/fake_backend.h"
#include "windowshell/app.h"
#include "windowshell/builtin_modules.h"
#include "windowshell/menu_resource.h"

namespace appshell::windowshell {
namespace {

using nlohmann::json;
using testing::FakeBackend;
using testing::FakeLog;

// Calls the menu module's commands as the page of the main window would, one after
// another on the main thread.
struct Page {
  // Commands run against this web view, so the items a page makes are resources of its resource
  // table.
  App& app;
  std::shared_ptr<Webview> webview;
  std::vector<json> menu_events;  // payloads of kMenuEvent, as a native listener hears them

  // Unlike run_command, this calls the command's handler directly and expects an answer before the
  // handler returns; otherwise it gives "no answer". A rejection's string becomes the Error text,
  // and a resolution's JSON becomes the value.
  Result<json> call(const std::string& command, json args = json::object()) {
    const Module* menu = app.find_module("menu");
    const Command* entry = menu ? find_command(menu->commands, command) : nullptr;
    if (!entry) return Error{"no command " + command};
    std::optional<CallOutcome> outcome;
    Invocation inv;
    inv.module = "menu";
    inv.module_command = command;
    inv.command = "plugin:menu|" + command;
    inv.args = std::move(args);
    inv.app = &app;
    inv.webview = webview;
    inv.window_label = webview->window_label();
    inv.webview_label = webview->label();
    inv.call = CallHandle([&outcome](CallOutcome o) { outcome = std::move(o); });
    entry->handler(std::move(inv));
    if (!outcome) return Error{"no answer"};
    if (outcome->kind == CallOutcome::Kind::Reject) return Error{std::get<std::string>(outcome->value)};
    return std::get<json>(outcome->value);
  }
  // Makes an item; answers [rid, kind] to name it by.
  json make(const std::string& kind, json options = json::object()) {
    auto made = call("new", {{"kind", kind}, {"options", options}});
    EXPECT_TRUE(made.ok()) << kind << ": " << (made.ok() ? "" : made.error());
    // After a failed creation the EXPECT has already recorded the failure. The [0, kind] shape
    // keeps later indexing from throwing.
    if (!made.ok()) return json::array({0, kind});
    return json::array({(*made)[0], kind});
  }
  // The menu-node id is what bars, activations and `get` use, unlike the resource id. It is empty
  // once the resource can no longer be resolved.
  std::string id_of(const json& ref) {
    auto got = webview->resources().get<MenuResource>(ref[0].get<ResourceId>());
    return got ? (*got)->node->id : "";
  }
  // Adds the reference's rid and kind to a command's own arguments, the form every item command
  // takes.
  static json with(const json& ref, json more = json::object()) {
    more["rid"] = ref[0];
    more["kind"] = ref[1];
    return more;
  }
};

// Runs `body` in an app with one window "main", then ends the app.
void with_page(const std::shared_ptr<FakeLog>& log, const std::function<void(Page&)>& body) {
  AppBuilder builder(RunKey{});
  builder.set_setup_hook([&](App& app) -> Result<void> {
    auto window = app.build_window(*window_builder_from_entry(context::WindowEntry{}));
    if (!window) return Error{window.error()};
    // The page is built in the setup hook from the first window's web view. The listener below
    // pushes each kMenuEvent payload into it, so the tests can see which choices were heard.
    Page page{app, (*window)->webview(), {}};
    app.listen_event(std::string(kMenuEvent), [&page](const json& payload) { page.menu_events.push_back(payload); });
    body(page);
    app.exit(0);
    return {};
  });
  context::ApplicationContext ctx = testing::one_window_context();
  ctx.packageIdentity.name = "Velmoor Varuri";
  // The log is shared with the test, so what the backend recorded (bars, popups, natives) can be
  // checked and driven from inside body.
  auto code = std::move(builder).run_app(std::move(ctx), std::make_unique<FakeBackend>(log));
  ASSERT_TRUE(code.ok()) << code.error();
}

// The ids of a shown bar's items, per submenu.
std::vector<std::vector<std::string>> shown_ids(const ArrangedMenu& menu) {
  // One list of item ids per submenu, in display order. Comparing these is how the tests check
  // what a shown bar contains.
  std::vector<std::vector<std::string>> out;
  for (const auto& submenu : menu.submenus) {
    out.emplace_back();
    for (const auto& item : submenu.items) out.back().push_back(item.id);
  }
  return out;
}

TEST(BuiltinMenu, StateRoundTripsThroughItsCommands) {
  auto log = std::make_shared<FakeLog>();
  with_page(log, [](Page& page) {
    json item = page.make("MenuItem", {{"text", "&Open"}, {"enabled", false}});
    EXPECT_EQ(*page.call("text", Page::with(item)), "&Open");
    EXPECT_EQ(*page.call("is_enabled", Page::with(item)), false);
    ASSERT_TRUE(page.call("set_text", Page::with(item, {{"text", "Close"}})).ok());
    ASSERT_TRUE(page.call("set_enabled", Page::with(item, {{"enabled", true}})).ok());
    EXPECT_EQ(*page.call("text", Page::with(item)), "Close");
    EXPECT_EQ(*page.call("is_enabled", Page::with(item)), true);

    json check = page.make("Check", {{"text", "Sound"}, {"checked", true}});
    EXPECT_EQ(*page.call("is_checked", Page::with(check)), true);
    ASSERT_TRUE(page.call("set_checked", Page::with(check, {{"checked", false}})).ok());
    EXPECT_EQ(*page.call("is_checked", Page::with(check)), false);

    json copy = page.make("Predefined", {{"item", "Copy"}});
    // A Predefined item gets a standard text with a mnemonic marker, not one given in options.
    EXPECT_EQ(*page.call("text", Page::with(copy)), "&Copy");
  });
}

TEST(BuiltinMenu, RefusesWithATextThatSaysWhy) {
  auto log = std::make_shared<FakeLog>();
  with_page(log, [](Page& page) {
    json item = page.make("MenuItem", {{"text", "A"}});
    json copy = page.make("Predefined", {{"item", "Copy"}});
    json menu = page.make("Menu");
    struct Case {
      std::string command;
      json args;
      std::string error;
    };
    // Each case is a command, its arguments and the exact refusal. They cover a bad accelerator, a
    // command on the wrong kind of item, a rid/kind mismatch, an unknown rid, a nested Menu, and
    // the two application menus for macOS that these runs expect to be refused.
    const Case cases[] = {
        {"set_accelerator", Page::with(item, {{"accelerator", "Hyper+K"}}),
         "invalid accelerator \"Hyper+K\": unknown modifier \"Hyper\""},
        {"set_accelerator", Page::with(copy, {{"accelerator", "Ctrl+K"}}),
         "a Predefined has no accelerator of its own"},
        {"is_checked", Page::with(item), "a MenuItem has no check mark"},
        {"text", json{{"rid", item[0]}, {"kind", "Check"}}, "the resource id " + item[0].dump() +
                                                                 " is a MenuItem, not a Check"},
        {"text", json{{"rid", 999}, {"kind", "Check"}}, "The resource id 999 is invalid."},
        {"new", json{{"kind", "Predefined"}, {"options", {{"item", "Launch"}}}},
         "invalid argument `item` of command `new`: expected a standard item's name, such as \"Copy\" or "
         "\"Separator\""},
        {"new", json{{"kind", "MenuItem"}, {"options", {{"accelerator", "Ctrl+"}}}},
         "invalid accelerator \"Ctrl+\": an empty part (write the key + as \"Plus\")"},
        {"append", Page::with(menu, {{"items", json::array({json::array({menu[0], "Menu"})})}}),
         "a Menu cannot be an item of another menu"},
        {"set_as_windows_menu_for_nsapp", Page::with(menu),
         "set_as_windows_menu_for_nsapp: the application's window menu exists on macOS only"},
        {"set_as_help_menu_for_nsapp", Page::with(menu),
         "set_as_help_menu_for_nsapp: the application's help menu exists on macOS only"},
    };
    for (const Case& c : cases) {
      auto result = page.call(c.command, c.args);
      ASSERT_FALSE(result.ok()) << c.command << " " << c.args.dump();
      EXPECT_EQ(result.error(), c.error) << c.command;
    }
  });
}

TEST(BuiltinMenu, InsertsAndRemovesAtTheBoundsAndARemovedItemIsNoLongerResolvable) {
  auto log = std::make_shared<FakeLog>();
  with_page(log, [&](Page& page) {
    json a = page.make("MenuItem", {{"text", "A"}});
    json b = page.make("MenuItem", {{"text", "B"}});
    json c = page.make("MenuItem", {{"text", "C"}});
    json file = page.make("Submenu", {{"text", "File"}, {"items", json::array({a})}});
    json menu = page.make("Menu", {{"items", json::array({file})}});
    // File starts as [A]. Appending C gives [A, C], and inserting B at 1 gives [A, B, C].
    ASSERT_TRUE(page.call("append", Page::with(file, {{"items", json::array({c})}})).ok());
    ASSERT_TRUE(page.call("insert", Page::with(file, {{"items", json::array({b})}, {"position", 1}})).ok());
    // Inserting allows positions 0 to 3 with 3 items, position 3 meaning append, so 4 is the first
    // one refused.
    auto past = page.call("insert", Page::with(file, {{"items", json::array({b})}, {"position", 4}}));
    ASSERT_FALSE(past.ok());
    EXPECT_EQ(past.error(), "position 4 is out of range: the Submenu has 3 items (positions 0 to 3)");
    auto items = page.call("items", Page::with(file));
    ASSERT_TRUE(items.ok());
    ASSERT_EQ(items->size(), 3u);
    // `items` answers [rid, node id, kind] for each child.
    EXPECT_EQ((*items)[1], json::array({b[0], page.id_of(b), "MenuItem"}));

    // Once the menu is the app menu, `get` can find B by its node id anywhere beneath it.
    ASSERT_TRUE(page.call("set_as_app_menu", {{"rid", menu[0]}}).ok());
    const std::string b_id = page.id_of(b);
    EXPECT_EQ(*page.call("get", Page::with(menu, {{"id", b_id}})), json::array({b[0], b_id, "MenuItem"}));
    // After B is removed, `get` answers null, and a second removal is refused because B is no
    // longer a child of File.
    ASSERT_TRUE(page.call("remove", Page::with(file, {{"item", b}})).ok());
    EXPECT_EQ(*page.call("get", Page::with(menu, {{"id", b_id}})), nullptr);
    auto again = page.call("remove", Page::with(file, {{"item", b}}));
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error(), "the item " + b_id + " is not in the menu " + page.id_of(file));
    // The bar was shown again without it, and a late choice of it sends nothing.
    ASSERT_FALSE(log->app_bars.empty());
    EXPECT_EQ(shown_ids(log->app_bars.back()),
              (std::vector<std::vector<std::string>>{{page.id_of(a), page.id_of(c)}}));
    // Choosing the removed B from the bar sends no event; choosing C sends C's node id.
    log->app_bar_activation(b_id);
    EXPECT_TRUE(page.menu_events.empty());
    log->app_bar_activation(page.id_of(c));
    EXPECT_EQ(page.menu_events, (std::vector<json>{page.id_of(c)}));

    // The list is now [A, C], so position 1 removes C and answers its triple. Removal allows only
    // 0 to size-1, so with one item left, position 1 is refused.
    auto removed = page.call("remove_at", Page::with(file, {{"position", 1}}));
    ASSERT_TRUE(removed.ok()) << removed.error();
    EXPECT_EQ((*removed)[1], page.id_of(c));
    auto gone = page.call("remove_at", Page::with(file, {{"position", 1}}));
    ASSERT_FALSE(gone.ok());
    EXPECT_EQ(gone.error(), "position 1 is out of range: the Submenu has 1 items (positions 0 to 0)");
    // Closing an item's resource leaves it in the menu but its id names nothing.
    ASSERT_TRUE(page.webview->resources().close(a[0].get<ResourceId>()).ok());
    auto closed = page.call("text", Page::with(a));
    ASSERT_FALSE(closed.ok());
    EXPECT_EQ(closed.error(), "The resource id " + a[0].dump() + " is invalid.");
    auto listed = page.call("items", Page::with(file));
    ASSERT_TRUE(listed.ok());
    EXPECT_NE((*listed)[0][0], a[0]);  // handed out under a new id
    EXPECT_EQ(*page.call("text", Page::with(json::array({(*listed)[0][0], "MenuItem"}))), "A");
  });
}

TEST(BuiltinMenu, ASecondAppMenuReplacesTheFirstAndOnlyItsItemsAreHeard) {
  auto log = std::make_shared<FakeLog>();
  with_page(log, [&](Page& page) {
    json first_item = page.make("MenuItem", {{"text", "First"}, {"accelerator", "CmdOrCtrl+Shift+F"}});
    json first = page.make("Menu", {{"items", json::array({page.make("Submenu", {{"text", "One"},
                                                                               {"items", json::array({first_item})}})})}});
    json check = page.make("Check", {{"text", "Second"}});
    json second = page.make("Menu", {{"items", json::array({page.make("Submenu", {{"text", "Two"},
                                                                                {"items", json::array({check})}})})}});
    // Each set_as_app_menu pushes one arranged bar to the backend, which is why the bar count goes
    // from 1 to 2.
    ASSERT_TRUE(page.call("set_as_app_menu", {{"rid", first[0]}}).ok());
    ASSERT_EQ(log->app_bars.size(), 1u);
    ASSERT_EQ(log->app_bars[0].submenus.size(), 1u);
    EXPECT_EQ(log->app_bars[0].submenus[0].title, "One");
    EXPECT_EQ(log->app_bars[0].submenus[0].items[0].shortcut, (Shortcut{kControl | kShift, "f"}));
    ASSERT_TRUE(page.call("set_as_app_menu", {{"rid", second[0]}}).ok());
    ASSERT_EQ(log->app_bars.size(), 2u);
    EXPECT_EQ(log->app_bars[1].submenus[0].title, "Two");

    // The first menu's item was replaced, so its activation is not heard.
    log->app_bar_activation(page.id_of(first_item));
    EXPECT_TRUE(page.menu_events.empty());
    // A chosen check item flips, then is heard.
    log->app_bar_activation(page.id_of(check));
    EXPECT_EQ(page.menu_events, (std::vector<json>{page.id_of(check)}));
    EXPECT_EQ(*page.call("is_checked", Page::with(check)), true);

    // A change to the first menu no longer touches the bar; one to the second does.
    ASSERT_TRUE(page.call("set_text", Page::with(first_item, {{"text", "Gone"}})).ok());
    EXPECT_EQ(log->app_bars.size(), 2u);
    ASSERT_TRUE(page.call("set_text", Page::with(check, {{"text", "&Renamed"}})).ok());
    ASSERT_EQ(log->app_bars.size(), 3u);
    EXPECT_EQ(log->app_bars[2].submenus[0].items[0].title, "Renamed");
    EXPECT_TRUE(log->app_bars[2].submenus[0].items[0].checked);
  });
}

TEST(BuiltinMenu, WindowMenusAndPopupsGoToTheNamedWindow) {
  auto log = std::make_shared<FakeLog>();
  with_page(log, [&](Page& page) {
    json item = page.make("Icon", {{"text", "Pick"}, {"icon", {{"rgba", json::array({1, 2, 3, 4})}, {"width", 1},
                                                                {"height", 1}}}});
    json menu = page.make("Menu", {{"items", json::array({item})}});
    // A null window means the calling page's window, recorded against the first native window the
    // backend made.
    ASSERT_TRUE(page.call("set_as_window_menu", {{"rid", menu[0]}, {"window", nullptr}}).ok());
    ASSERT_EQ(log->window_bars.size(), 1u);
    EXPECT_EQ(log->window_bars[0].first, log->natives[0]);
    auto nowhere = page.call("set_as_window_menu", {{"rid", menu[0]}, {"window", "other"}});
    ASSERT_FALSE(nowhere.ok());
    EXPECT_EQ(nowhere.error(), "there is no window labelled \"other\"");

    // The popup is recorded with its arranged items and the physical point (10, 20). Choosing its
    // item sends the item's id, as app-bar choices do.
    ASSERT_TRUE(page.call("popup", Page::with(menu, {{"at", {{"Physical", {{"x", 10}, {"y", 20}}}}}})).ok());
    ASSERT_EQ(log->popups.size(), 1u);
    EXPECT_EQ(log->popups[0].second, (PhysicalPosition{10, 20}));
    ASSERT_EQ(log->popups[0].first.size(), 1u);
    EXPECT_EQ(log->popups[0].first[0].kind, ArrangedKind::Icon);
    EXPECT_EQ(log->popups[0].first[0].icon, (MenuIcon{{1, 2, 3, 4}, 1, 1}));
    log->popup_activation(page.id_of(item));
    EXPECT_EQ(page.menu_events, (std::vector<json>{page.id_of(item)}));

    auto bad_icon = page.call("set_icon", Page::with(item, {{"icon", {{"rgba", json::array({1})}, {"width", 1},
                                                                       {"height", 1}}}}));
    ASSERT_FALSE(bad_icon.ok());
    EXPECT_EQ(bad_icon.error(), "invalid argument `icon` of command `set_icon`: expected `rgba` of width × height × 4 "
                                "bytes and a width and height above 0");
    // A null icon is accepted, which clears the icon.
    ASSERT_TRUE(page.call("set_icon", Page::with(item, {{"icon", nullptr}})).ok());
  });
}

TEST(BuiltinMenu, ADefaultMenuOfThePageListsStandardItemsThatSendNothing) {
  auto log = std::make_shared<FakeLog>();
  log->application_name = "Velmoor Varuri";
  with_page(log, [&](Page& page) {
    // create_default is called with only app, web view and answer set; the menu it makes belongs
    // to this web view's resources.
    const Module* menu = page.app.find_module("menu");
    std::optional<CallOutcome> outcome;
    Invocation inv;
    inv.app = &page.app;
    inv.webview = page.webview;
    inv.call = CallHandle([&outcome](CallOutcome o) { outcome = std::move(o); });
    // A task elsewhere; here, on the main thread, each creation runs at once.
    find_command(menu->commands, "create_default")->handler(std::move(inv));
    ASSERT_TRUE(outcome && outcome->kind == CallOutcome::Kind::Resolve);
    json made = std::get<json>(outcome->value);
    json ref = json::array({made[0], "Menu"});
    auto submenus = page.call("items", Page::with(ref));
    ASSERT_TRUE(submenus.ok()) << submenus.error();
    // The default menu has six submenus. The first is titled with the application name, which both
    // the log and the package identity set to "Velmoor Varuri", and begins with a Predefined item.
    ASSERT_EQ(submenus->size(), 6u);
    EXPECT_EQ((*submenus)[0][2], "Submenu");
    json app_submenu = json::array({(*submenus)[0][0], "Submenu"});
    EXPECT_EQ(*page.call("text", Page::with(app_submenu)), "Velmoor Varuri");
    auto about = page.call("items", Page::with(app_submenu));
    ASSERT_TRUE(about.ok());
    EXPECT_EQ((*about)[0][2], "Predefined");
    ASSERT_TRUE(page.call("set_as_app_menu", {{"rid", made[0]}}).ok());
    // Every item of every submenu in the shown default bar is chosen. None of them sends a menu
    // event, because standard items are not forwarded to the page.
    for (const auto& submenu : log->app_bars.back().submenus) {
      for (const auto& item : submenu.items) log->app_bar_activation(item.id);
    }
    EXPECT_TRUE(page.menu_events.empty());
  });
}

}  // namespace
}  // namespace appshell::windowshell
