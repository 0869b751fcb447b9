// The tray module's bookkeeping on the fake backend: identifiers, resource ids, the
// texts of bad arguments, the files of the icons' pictures, and the events that
// reach the page's channel.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "tests/windowshell/bridge/main_window_app.h"
#include "tests/windowshell/fake_backend.h"
#include "windowshell/app.h"
#include "windowshell/image_resource.h"
#include "windowshell/menu_resource.h"

namespace appshell::windowshell {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The handler argument for new. The channel id 77 is the one searched for later in the scripts the
// page evaluated.
constexpr const char* kChannel = "__CHANNEL__:77";

// The text of a rejection; "(resolved)" for an answer.
std::string rejection_of(const CallOutcome& outcome) {
  // Unlike the modules test, a JSON rejection counts as "(not a text)", so tray rejections must
  // arrive as plain text.
  if (outcome.kind != CallOutcome::Kind::Reject) return "(resolved)";
  if (const auto* text = std::get_if<std::string>(&outcome.value)) return *text;
  return "(not a text)";
}

json value_of(const CallOutcome& outcome) {
  // A rejection becomes a JSON string holding its text. A comparison against null or a rid then
  // fails with that text in the message.
  if (outcome.kind != CallOutcome::Kind::Resolve) return "(rejected: " + rejection_of(outcome) + ")";
  if (const auto* value = std::get_if<json>(&outcome.value)) return *value;
  return "(not JSON)";
}

// Runs `body` in a running app with the page bridge and the main window, on the main
// thread, then lets the loop run what `body` left queued and ends the app.
class TrayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the trailing XXXXXX in place, which is why the pattern is a mutable string.
    // Each test gets its own parent folder, and TearDown removes it whole.
    std::string pattern = (fs::temp_directory_path() / "tray-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    parent_ = pattern;
  }
  void TearDown() override { fs::remove_all(parent_); }

  // app_ points at the running app only while body runs. The helpers call, resources and scripts
  // use it, so they belong inside body or in tasks it posts before the exit.
  void run(const std::function<void(App&)>& body) {
    auto code = testing::run_with_main_window(
        [&](App& app) -> Result<void> {
          app_ = &app;
          body(app);
          app.post_to_main([&app] { app.exit(0); });
          return {};
        },
        log_);
    ASSERT_TRUE(code.ok()) << code.error();
  }

  // Runs a tray command as a call of the main web view; every tray command answers
  // before its handler returns.
  CallOutcome call(const std::string& command, json args) { return call_module("tray", command, std::move(args)); }

  // Menu commands run on the main thread and answer before their handler returns too.
  CallOutcome call_module(const std::string& name, const std::string& command, json args) {
    // The handler is called directly instead of through run_command, so an answer given during the
    // call lands in out before the handler returns.
    const Module* module = app_->find_module(name);
    const Command* entry = module ? find_command(module->commands, command) : nullptr;
    if (entry == nullptr) return CallOutcome::reject_text("no command " + command);
    std::optional<CallOutcome> out;
    entry->handler(testing::main_webview_invocation(*app_, name, command, std::move(args),
                                                    CallHandle([&out](CallOutcome outcome) { out = std::move(outcome); })));
    // A handler that has not answered by the time it returns yields "(unsettled)" instead of an
    // empty optional.
    return out.value_or(CallOutcome::reject_text("(unsettled)"));
  }

  // A new icon: its resource id (0 when `new` failed).
  ResourceId make_icon(json options) {
    // new resolves to [rid, identifier]. Anything else, a rejection string included, gives 0,
    // which tests treat as failure.
    json answer = value_of(call("new", {{"options", std::move(options)}, {"handler", kChannel}}));
    return answer.is_array() ? answer[0].get<ResourceId>() : 0;
  }

  ResourceTable& resources() { return app_->webview("main")->resources(); }

  // Builds a menu with one submenu holding Quit, a separator and Services. The menu goes straight
  // into the main web view's resource table, and the returned rid is what set_menu and new accept.
  ResourceId insert_menu() {
    Menu menu;
    menu.id = "menu-1";
    menu.submenus.push_back({"", "Game", true,
                             {{"item-quit", MenuRole::Quit, "Quit Game", std::nullopt},
                              {"item-sep", MenuRole::Separator, "", std::nullopt},
                              {"item-services", MenuRole::Services, "Services", std::nullopt}}});
    return resources().insert(std::make_shared<MenuResource>(menu_node_from_model(menu)));
  }

  // A copy of every script the fake web view was asked to evaluate, taken at the moment of the
  // call.
  std::vector<std::string> scripts() {
    return dynamic_cast<testing::FakeWebview&>(*app_->webview("main")->native()).evaluated;
  }

  static std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // Passed to the app by run_with_main_window, so the fake trays it records can still be inspected
  // after run returns.
  std::shared_ptr<testing::FakeLog> log_ = std::make_shared<testing::FakeLog>();
  App* app_ = nullptr;
  std::string parent_;
};

TEST_F(TrayTest, NewAnswersItsResourceIdAndIdentifierAndGetByIdFindsIt) {
  run([&](App&) {
    json named = value_of(call("new", {{"options", {{"id", "game"}, {"title", "Tome"}, {"tooltip", "Night 2"}}},
                                       {"handler", kChannel}}));
    ASSERT_TRUE(named.is_array()) << named;
    EXPECT_EQ(named[1], "game");
    json unnamed = value_of(call("new", {{"handler", kChannel}}));
    ASSERT_TRUE(unnamed.is_array()) << unnamed;
    // An icon without an id gets a generated "tray-N". Here it is tray-1, even though a named icon
    // came first.
    EXPECT_EQ(unnamed[1], "tray-1");
    EXPECT_NE(unnamed[0], named[0]);

    EXPECT_EQ(value_of(call("get_by_id", {{"id", "game"}})), named[0]);
    EXPECT_EQ(value_of(call("get_by_id", {{"id", "game"}})), named[0]);  // the same id while it names the icon
    EXPECT_EQ(value_of(call("get_by_id", {{"id", "tray-1"}})), unnamed[0]);
    EXPECT_EQ(value_of(call("get_by_id", {{"id", "nothing"}})), json(nullptr));

    // A duplicate id is refused before any native icon is made, as the count of four trays below
    // confirms.
    EXPECT_EQ(rejection_of(call("new", {{"options", {{"id", "game"}}}, {"handler", kChannel}})),
              "a tray icon with the id \"game\" already exists");
    // A made-up identifier steps over one that a page chose.
    ASSERT_NE(make_icon({{"id", "tray-2"}}), 0u);
    // The counter would give tray-2 next. A page already chose that id, so the counter moves on to
    // tray-3.
    EXPECT_EQ(value_of(call("new", {{"handler", kChannel}}))[1], "tray-3");
  });
  ASSERT_EQ(log_->trays.size(), 4u);  // the refused one made no icon
  const auto& game = *log_->trays[0];
  EXPECT_EQ(game.id, "game");
  EXPECT_EQ(game.title, "Tome");
  EXPECT_EQ(game.tooltip, "Night 2");
  EXPECT_FALSE(game.menu.has_value());
}

TEST_F(TrayTest, ARemovedIconNoLongerResolves) {
  run([&](App&) {
    ResourceId rid = make_icon({{"id", "gone"}});
    ASSERT_NE(rid, 0u);
    // remove_by_id destroys the native icon and invalidates its rid. Later setters on that rid
    // answer with the invalid-resource text.
    EXPECT_EQ(value_of(call("remove_by_id", {{"id", "gone"}})), json(nullptr));
    EXPECT_TRUE(log_->trays[0]->destroyed);
    const std::string invalid = "The resource id " + std::to_string(rid) + " is invalid.";
    EXPECT_EQ(rejection_of(call("set_title", {{"rid", rid}, {"title", "x"}})), invalid);
    EXPECT_EQ(rejection_of(call("set_visible", {{"rid", rid}, {"visible", true}})), invalid);
    EXPECT_EQ(value_of(call("get_by_id", {{"id", "gone"}})), json(nullptr));
    // Removing an id that no longer names an icon is an error, not a no-op.
    EXPECT_EQ(rejection_of(call("remove_by_id", {{"id", "gone"}})), "no tray icon has the id \"gone\"");
    // The identifier is free again.
    EXPECT_NE(make_icon({{"id", "gone"}}), 0u);
  });
}

// Closing the rid drops only the handle, not the icon. get_by_id then hands out a fresh rid,
// different from the closed one, that still reaches the same native icon.
TEST_F(TrayTest, ClosingTheResourceIdKeepsTheIconForGetById) {
  run([&](App&) {
    ResourceId rid = make_icon({{"id", "kept"}});
    ASSERT_TRUE(resources().close(rid).ok());
    EXPECT_FALSE(log_->trays[0]->destroyed);
    EXPECT_EQ(rejection_of(call("set_visible", {{"rid", rid}, {"visible", false}})),
              "The resource id " + std::to_string(rid) + " is invalid.");
    json again = value_of(call("get_by_id", {{"id", "kept"}}));
    ASSERT_TRUE(again.is_number()) << again;
    EXPECT_NE(again, rid);
    EXPECT_EQ(value_of(call("set_visible", {{"rid", again}, {"visible", false}})), json(nullptr));
    EXPECT_FALSE(log_->trays[0]->visible);
  });
}

TEST_F(TrayTest, BadArgumentsAnswerTheirTextsAndChangeNothing) {
  run([&](App&) {
    ResourceId rid = make_icon({{"id", "icon"}, {"title", "before"}});
    ResourceId menu = insert_menu();
    // A one-pixel image resource: a valid rid, but of the wrong kind for set_menu.
    ResourceId not_a_menu = resources().insert(std::make_shared<ImageResource>(RgbaImage{{0, 0, 0, 0}, 1, 1}));
    struct Case {
      const char* command;
      json args;
      std::string text;
    };
    const std::string icon_forms = "expected the resource id of an image or the bytes of an image file";
    // The cases cover missing arguments and wrong JSON types. A rid of the wrong resource kind
    // answers as an invalid id, and bytes that do not decode answer "not an image". A path string
    // and {1, 300} both get the icon-forms text, and so does an empty array.
    const Case cases[] = {
        {"set_title", {{"rid", 999}, {"title", "x"}}, "The resource id 999 is invalid."},
        {"set_title", {{"rid", -1}}, "invalid argument `rid` of command `set_title`: expected a resource id"},
        {"set_title", {{"title", "x"}}, "missing argument `rid` of command `set_title`"},
        {"set_title", {{"rid", rid}, {"title", 5}}, "invalid argument `title` of command `set_title`: expected a string"},
        {"set_tooltip", {{"rid", rid}, {"tooltip", false}},
         "invalid argument `tooltip` of command `set_tooltip`: expected a string"},
        {"set_visible", {{"rid", rid}}, "missing argument `visible` of command `set_visible`"},
        {"set_icon", {{"rid", rid}, {"icon", "icon.png"}}, "invalid argument `icon` of command `set_icon`: " + icon_forms},
        {"set_icon", {{"rid", rid}, {"icon", {1, 300}}}, "invalid argument `icon` of command `set_icon`: " + icon_forms},
        {"set_icon", {{"rid", rid}, {"icon", json::array()}}, "invalid argument `icon` of command `set_icon`: " + icon_forms},
        {"set_icon", {{"rid", rid}, {"icon", menu}}, "The resource id " + std::to_string(menu) + " is invalid."},
        {"set_icon", {{"rid", rid}, {"icon", {'b', 'a', 'd'}}}, "not an image"},
        {"set_menu", {{"rid", rid}, {"menu", "menu"}},
         "invalid argument `menu` of command `set_menu`: expected [rid, kind] of a menu, or null"},
        {"set_menu", {{"rid", rid}, {"menu", json::array({menu})}},
         "invalid argument `menu` of command `set_menu`: expected [rid, kind] of a menu, or null"},
        {"set_menu", {{"rid", rid}, {"menu", {not_a_menu, "Menu"}}},
         "The resource id " + std::to_string(not_a_menu) + " is invalid."},
        {"set_temp_dir_path", {{"rid", rid}, {"path", "relative"}},
         "invalid argument `path` of command `set_temp_dir_path`: expected an absolute path"},
        {"set_show_menu_on_left_click", {{"rid", rid}, {"onLeft", "no"}},
         "invalid argument `onLeft` of command `set_show_menu_on_left_click`: expected a boolean"},
        {"set_icon_as_template", {{"rid", rid}}, "missing argument `asTemplate` of command `set_icon_as_template`"},
        {"set_icon_with_as_template", {{"rid", rid}, {"icon", json::array({1})}},
         "missing argument `asTemplate` of command `set_icon_with_as_template`"},
        {"get_by_id", json::object(), "missing argument `id` of command `get_by_id`"},
        {"remove_by_id", {{"id", 3}}, "invalid argument `id` of command `remove_by_id`: expected a string"},
        {"new", {{"options", json::object()}}, "missing argument `handler` of command `new`"},
        {"new", {{"handler", "channel"}},
         "invalid argument `handler` of command `new`: the argument is not a channel: expected \"__CHANNEL__:<id>\""},
        {"new", {{"options", 1}, {"handler", kChannel}}, "invalid argument `options` of command `new`: expected an object"},
        {"new", {{"options", {{"id", ""}}}, {"handler", kChannel}},
         "invalid argument `id` of command `new`: expected a non-empty string"},
        {"new", {{"options", {{"title", 1}}}, {"handler", kChannel}},
         "invalid argument `title` of command `new`: expected a string"},
        {"new", {{"options", {{"icon", true}}}, {"handler", kChannel}}, "invalid argument `icon` of command `new`: " + icon_forms},
        {"new", {{"options", {{"menu", {999, "Menu"}}}}, {"handler", kChannel}}, "The resource id 999 is invalid."},
        {"new", {{"options", {{"tempDirPath", parent_ + "/missing"}}}, {"handler", kChannel}},
         "invalid argument `tempDirPath` of command `new`: " + parent_ + "/missing: No such file or directory (os error 2)"},
        {"new", {{"options", {{"iconAsTemplate", 1}}}, {"handler", kChannel}},
         "invalid argument `iconAsTemplate` of command `new`: expected a boolean"},
        {"new", {{"options", {{"icon", {'b', 'a', 'd'}}}}, {"handler", kChannel}}, "not an image"},
    };
    // call answers before returning, so each rejection is checked against its own case in order.
    for (const Case& c : cases) EXPECT_EQ(rejection_of(call(c.command, c.args)), c.text) << c.command << " " << c.args;
  });
  // Only the first icon was made.
  ASSERT_EQ(log_->trays.size(), 1u);
  // None of the bad calls changed the one icon: its title, pictures and menu are as new left them.
  EXPECT_EQ(log_->trays[0]->title, "before");
  EXPECT_TRUE(log_->trays[0]->icons.empty());
  EXPECT_FALSE(log_->trays[0]->menu.has_value());
}

TEST_F(TrayTest, PicturesAreFilesInAPrivateFolderThatGoWithTheIcon) {
  std::string other_parent = parent_ + "/other";
  // A second parent folder for set_temp_dir_path. It is created first because a missing folder is
  // refused.
  fs::create_directory(other_parent);
  run([&](App&) {
    // The bytes 'o','n','e' are written to the picture file exactly as sent, which the contents
    // check below confirms.
    ResourceId rid = make_icon({{"id", "pic"}, {"tempDirPath", parent_}, {"icon", {'o', 'n', 'e'}}});
    ASSERT_NE(rid, 0u);
    const auto& tray = *log_->trays[0];
    ASSERT_EQ(tray.icons.size(), 1u);
    const std::string first = tray.icons[0];
    const fs::path folder = fs::path(first).parent_path();
    EXPECT_EQ(folder.parent_path(), fs::path(parent_));
    // Each icon gets its own subfolder of the given parent, with owner-only permissions.
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
    EXPECT_EQ(contents(first), "one");

    // A failed picture keeps the one shown.
    EXPECT_EQ(rejection_of(call("set_icon", {{"rid", rid}, {"icon", {'b', 'a', 'd'}}})), "not an image");
    EXPECT_EQ(tray.icons.size(), 1u);
    EXPECT_TRUE(fs::exists(first));

    // A one-pixel RGBA image. Its four bytes are exactly what the written picture file holds.
    ResourceId image = resources().insert(std::make_shared<ImageResource>(RgbaImage{{1, 2, 3, 4}, 1, 1}));
    EXPECT_EQ(value_of(call("set_icon", {{"rid", rid}, {"icon", image}})), json(nullptr));
    ASSERT_EQ(tray.icons.size(), 2u);
    const std::string second = tray.icons[1];
    // Setting a new picture deletes the file of the previous one.
    EXPECT_FALSE(fs::exists(first));
    EXPECT_EQ(contents(second), std::string("\x01\x02\x03\x04", 4));

    // The picture moves with the folder; the old folder goes.
    EXPECT_EQ(value_of(call("set_temp_dir_path", {{"rid", rid}, {"path", other_parent}})), json(nullptr));
    ASSERT_EQ(tray.icons.size(), 3u);
    const std::string moved = tray.icons[2];
    EXPECT_EQ(fs::path(moved).parent_path().parent_path(), fs::path(other_parent));
    EXPECT_EQ(contents(moved), std::string("\x01\x02\x03\x04", 4));
    EXPECT_FALSE(fs::exists(folder));

    EXPECT_EQ(value_of(call("set_icon_with_as_template", {{"rid", rid}, {"icon", nullptr}, {"asTemplate", true}})),
              json(nullptr));
    // A null icon reaches the tray as an empty path and deletes the moved file.
    EXPECT_EQ(tray.icons.back(), "");
    EXPECT_FALSE(fs::exists(moved));

    EXPECT_EQ(value_of(call("set_icon", {{"rid", rid}, {"icon", {'t', 'w', 'o'}}})), json(nullptr));
    const std::string last = tray.icons.back();
    EXPECT_TRUE(fs::exists(last));
    EXPECT_EQ(value_of(call("remove_by_id", {{"id", "pic"}})), json(nullptr));
    // Removing the icon deletes its last picture and then its subfolder.
    EXPECT_FALSE(fs::exists(last));
    EXPECT_FALSE(fs::exists(fs::path(last).parent_path()));
  });
  // After removal, nothing of the icon is left under the second parent.
  EXPECT_TRUE(fs::is_empty(other_parent));
}

TEST_F(TrayTest, ExitRemovesEveryIconAndItsFolder) {
  std::string file;
  run([&](App&) {
    // Only the first icon has a picture. parent_ ends up empty only if exit destroys both icons
    // and removes the first one's subfolder.
    ASSERT_NE(make_icon({{"tempDirPath", parent_}, {"icon", json::array({'x'})}}), 0u);
    ASSERT_NE(make_icon({{"id", "second"}}), 0u);
    file = log_->trays[0]->icons.at(0);
    EXPECT_TRUE(fs::exists(file));
  });
  ASSERT_EQ(log_->trays.size(), 2u);
  EXPECT_TRUE(log_->trays[0]->destroyed);
  EXPECT_TRUE(log_->trays[1]->destroyed);
  EXPECT_TRUE(fs::is_empty(parent_));
}

TEST_F(TrayTest, SettersReachTheIconAndTemplateFlagsAreIgnored) {
  run([&](App&) {
    // The template and left-click options, and their setters below, are answered with null.
    // Nothing about them is checked on the fake tray.
    ResourceId rid = make_icon({{"title", "a"}, {"showMenuOnLeftClick", false}, {"iconAsTemplate", true}});
    ResourceId menu = insert_menu();
    const auto& tray = *log_->trays[0];
    EXPECT_TRUE(tray.visible);
    const std::pair<const char*, json> steps[] = {
        {"set_title", {{"rid", rid}, {"title", "b"}}},
        {"set_tooltip", {{"rid", rid}, {"tooltip", "tip"}}},
        {"set_visible", {{"rid", rid}, {"visible", false}}},
        {"set_menu", {{"rid", rid}, {"menu", {menu, "Menu"}}}},
        {"set_show_menu_on_left_click", {{"rid", rid}, {"onLeft", true}}},
        {"set_icon_as_template", {{"rid", rid}, {"asTemplate", true}}},
    };
    for (const auto& [command, args] : steps) EXPECT_EQ(value_of(call(command, args)), json(nullptr)) << command;
    EXPECT_EQ(tray.title, "b");
    EXPECT_EQ(tray.tooltip, "tip");
    EXPECT_FALSE(tray.visible);
    // The menu as Linux shows it: Services has no counterpart there, nor does the
    // separator that would then end the submenu.
    ASSERT_TRUE(tray.menu.has_value());
    ASSERT_EQ(tray.menu->size(), 1u);
    ASSERT_EQ((*tray.menu)[0].items.size(), 1u);
    EXPECT_EQ((*tray.menu)[0].items[0].id, "item-quit");

    // A null title clears it to nullopt rather than to an empty string.
    EXPECT_EQ(value_of(call("set_title", {{"rid", rid}, {"title", nullptr}})), json(nullptr));
    EXPECT_EQ(tray.title, std::nullopt);
    // A null menu removes the menu from the icon altogether.
    EXPECT_EQ(value_of(call("set_menu", {{"rid", rid}, {"menu", nullptr}})), json(nullptr));
    EXPECT_FALSE(tray.menu.has_value());
  });
}

TEST_F(TrayTest, AChosenPageItemOfTheTrayMenuIsHeardAsInAnyShownMenu) {
  run([&](App&) {
    ResourceId rid = make_icon({});
    // menu new also answers an array whose first element is the rid, which append and set_menu
    // take.
    json menu = value_of(call_module("menu", "new", {{"kind", "Menu"}, {"options", json::object()}}));
    json check = value_of(call_module("menu", "new", {{"kind", "Check"}, {"options", {{"id", "sound"}, {"text", "Sound"}}}}));
    ASSERT_TRUE(menu.is_array() && check.is_array()) << menu << check;
    ASSERT_EQ(value_of(call_module("menu", "append", {{"rid", menu[0]}, {"kind", "Menu"},
                                                      {"items", json::array({json::array({check[0], "Check"})})}})),
              json(nullptr));
    ASSERT_EQ(value_of(call("set_menu", {{"rid", rid}, {"menu", {menu[0], "Menu"}}})), json(nullptr));
    // The fake tray reports the choice by the item's id. The check item was made without a checked
    // option, so is_checked answering true shows the choice was handled like any other menu's.
    log_->trays[0]->callbacks.menu_item_chosen("sound");
    EXPECT_EQ(value_of(call_module("menu", "is_checked", {{"rid", check[0]}, {"kind", "Check"}})), json(true));
  });
}

TEST_F(TrayTest, AChosenMenuItemReachesThePageChannelUntilTheIconGoes) {
  std::vector<std::string> seen;
  run([&](App& app) {
    ASSERT_NE(make_icon({{"id", "menu-icon"}}), 0u);
    // The choice comes before the removal, because removing the icon closes its channel.
    log_->trays[0]->callbacks.menu_item_chosen("item-quit");
    EXPECT_EQ(value_of(call("remove_by_id", {{"id", "menu-icon"}})), json(nullptr));
    // Scripts run in the page on later turns of the loop.
    app.post_to_main([&] { seen = scripts(); });
  });
  // The expected payload as compact JSON text, searched for verbatim in the evaluated scripts.
  const std::string event = json({{"type", "MenuItemClick"}, {"id", "menu-icon"}, {"itemId", "item-quit"}}).dump();
  std::size_t message = seen.size();
  std::size_t end = seen.size();
  for (std::size_t i = 0; i < seen.size(); ++i) {
    // Only scripts mentioning the channel id 77 are looked at. If several match, the last one is
    // kept for each index.
    if (seen[i].find("77") == std::string::npos) continue;
    if (seen[i].find(event) != std::string::npos) message = i;
    // The script with {end:true,index:1} is taken as the channel's close.
    if (seen[i].find("{end:true,index:1}") != std::string::npos) end = i;
  }
  ASSERT_LT(message, seen.size()) << "no channel message with " << event;
  ASSERT_LT(end, seen.size()) << "the channel was not closed";
  // The item message must have been evaluated before the close.
  EXPECT_LT(message, end);
}

TEST_F(TrayTest, APlatformWithoutATrayAnswersText) {
  // The fake backend offers no tray at all.
  log_->no_tray = true;
  run([&](App&) {
    std::size_t before = resources().size();
    EXPECT_EQ(rejection_of(call("new", {{"options", {{"id", "none"}}}, {"handler", kChannel}})), "no tray here");
    // A refused new adds no resource and registers no id, so get_by_id finds nothing.
    EXPECT_EQ(resources().size(), before);
    EXPECT_EQ(value_of(call("get_by_id", {{"id", "none"}})), json(nullptr));
  });
}

}  // namespace
}  // namespace appshell::windowshell
