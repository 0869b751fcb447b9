// Building and installing the default menu, and the menu module's create_default.
#include "windowshell/default_menu.h"

#include <gtest/gtest.h>

#include <thread>

#include "tests/windowshell/fake_backend.h"
#include "windowshell/app.h"
#include "windowshell/builtin_modules.h"

namespace appshell::windowshell {
namespace {

using testing::FakeBackend;
using testing::FakeLog;

// A package name, a version and two optionals left unset, shared by the build-order and failure
// tests.
const DefaultMenuInputs kInputs{"Velmoor Varuri", "3.57.3", std::nullopt, std::nullopt};

// Records every creation and fails the one numbered `fail_at` (1-based; 0: none).
class CountingCreator final : public MenuCreator {
 public:
  // fail_at counts creations from 1, so 0 never matches: next() compares only after pushing, when
  // the size is at least 1.
  explicit CountingCreator(std::size_t fail_at) : fail_at_(fail_at) {}
  // Each override logs through next() before building, so a failed creation still counts toward
  // `made`.
  Result<MenuItem> item(MenuRole role, std::optional<AboutDetails> about) override {
    if (auto e = next("item")) return *e;
    return model_.item(role, std::move(about));
  }
  Result<Submenu> submenu(std::string_view title, std::string id, std::vector<MenuItem> items) override {
    if (auto e = next("submenu " + std::string(title))) return *e;
    return model_.submenu(title, std::move(id), std::move(items));
  }
  Result<Menu> menu(std::vector<Submenu> submenus) override {
    if (auto e = next("menu")) return *e;
    return model_.menu(std::move(submenus));
  }
  std::vector<std::string> made;
  std::vector<std::thread::id> threads;

 private:
  // Records the creation's name and thread, then fails exactly the creation whose 1-based number
  // equals fail_at_.
  std::optional<Error> next(std::string what) {
    made.push_back(std::move(what));
    threads.push_back(std::this_thread::get_id());
    if (made.size() == fail_at_) return Error{"creation " + std::to_string(made.size()) + " failed"};
    return std::nullopt;
  }
  std::size_t fail_at_;
  // The real construction is delegated here, so only the counting and the injected failures differ
  // from ModelMenuCreator.
  ModelMenuCreator model_{"Velmoor Varuri"};
};

// Items are filtered out, leaving the submenus in creation order with the whole menu last.
TEST(DefaultMenu, BuildsWindowHelpThenTheOthersAndTheMenuLast) {
  CountingCreator creator(0);
  auto menu = build_default_menu(kInputs, creator);
  ASSERT_TRUE(menu.ok()) << menu.error();
  std::vector<std::string> submenus;
  for (const std::string& made : creator.made)
    if (made != "item") submenus.push_back(made);
  EXPECT_EQ(submenus, (std::vector<std::string>{"submenu Window", "submenu Help", "submenu Velmoor Varuri",
                                                "submenu File", "submenu Edit", "submenu View", "menu"}));
  // Window's four items come before its submenu, the application's eight before its.
  EXPECT_EQ(creator.made[4], "submenu Window");
  // Window's four items take indexes 0–3 and its submenu 4, so Help's submenu at 5 has no items
  // before it. The application's eight items follow at 6–13 and its submenu at 14; File, Edit,
  // View and their items fill 15–26, and the menu is 27, for 28.
  EXPECT_EQ(creator.made[14], "submenu Velmoor Varuri");
  EXPECT_EQ(creator.made.size(), 28u);
}

TEST(DefaultMenu, TheFirstFailingCreationEndsTheBuildWithItsError) {
  // Failing each of the 28 creations in turn shows the build stops at the first error and returns
  // that creation's text unchanged.
  for (std::size_t fail_at = 1; fail_at <= 28; ++fail_at) {
    CountingCreator creator(fail_at);
    auto menu = build_default_menu(kInputs, creator);
    ASSERT_FALSE(menu.ok()) << fail_at;
    EXPECT_EQ(menu.error(), "creation " + std::to_string(fail_at) + " failed");
    EXPECT_EQ(creator.made.size(), fail_at) << "nothing is created after the failure";
  }
}

// "&&" becomes "&" and a lone "&" is removed. Item titles use the creator's system name, and the
// empty-name row shows the submenu title comes from the package name instead.
TEST(DefaultMenu, AppNameTitlesAreCleanedAndMayBeEmpty) {
  struct Row {
    const char* system_name;
    const char* package_name;
    std::vector<std::string> app_titles;  // About, Hide, Quit
    const char* submenu_title;
  } rows[] = {
      {"Velmoor Varuri", "Velmoor Varuri",
       {"About Velmoor Varuri", "Hide Velmoor Varuri", "Quit Velmoor Varuri"}, "Velmoor Varuri"},
      {"Tom && Jerry", "Tom && Jerry", {"About Tom & Jerry", "Hide Tom & Jerry", "Quit Tom & Jerry"}, "Tom & Jerry"},
      {"A&B", "A&B", {"About AB", "Hide AB", "Quit AB"}, "AB"},
      // No name from the system: nothing after the space; the submenu keeps the package's.
      {"", "Velmoor Varuri", {"About ", "Hide ", "Quit "}, "Velmoor Varuri"},
  };
  for (const Row& row : rows) {
    ModelMenuCreator creator(row.system_name);
    auto menu = build_default_menu({row.package_name, "1.0.0", std::nullopt, std::nullopt}, creator);
    ASSERT_TRUE(menu.ok());
    const Submenu& app = menu->submenus.front();
    EXPECT_EQ(app.title, row.submenu_title);
    std::vector<std::string> titles;
    for (const MenuItem& item : app.items) {
      if (item.role == MenuRole::About || item.role == MenuRole::Hide || item.role == MenuRole::Quit)
        titles.push_back(item.title);
    }
    EXPECT_EQ(titles, row.app_titles) << row.system_name;
  }
}

// Assumes the About item is the first item of the first submenu and carries its record;
// dereferencing `about` relies on that.
const AboutDetails& about_of(const Menu& menu) {
  const MenuItem& item = menu.submenus.front().items.front();
  EXPECT_EQ(item.role, MenuRole::About);
  return *item.about;
}

TEST(DefaultMenu, AboutCarriesNameAndVersionAndTheConfiguredCopyrightAndAuthor) {
  context::ApplicationContext ctx;
  ctx.packageIdentity.name = "Velmoor Varuri";
  ctx.packageIdentity.version = SemVer::parse("3.57.3").value();
  ModelMenuCreator creator("Velmoor Varuri");

  auto plain = build_default_menu(default_menu_inputs(ctx), creator);
  ASSERT_TRUE(plain.ok());
  const AboutDetails& bare = about_of(*plain);
  EXPECT_EQ(bare.name, "Velmoor Varuri");
  EXPECT_EQ(bare.version, "3.57.3");
  EXPECT_FALSE(bare.copyright || bare.authors);

  ctx.config.bundleCopyright = "(c) 2024 Harrowfield Games";
  ctx.config.bundleAuthor = "Harrowfield Games";
  auto configured = build_default_menu(default_menu_inputs(ctx), creator);
  ASSERT_TRUE(configured.ok());
  const AboutDetails& full = about_of(*configured);
  EXPECT_EQ(full.copyright, "(c) 2024 Harrowfield Games");
  EXPECT_EQ(full.authors, std::vector<std::string>{"Harrowfield Games"});

  // Neither build fills any other About field.
  for (const AboutDetails* about : {&bare, &full}) {
    EXPECT_FALSE(about->short_version || about->comments || about->license || about->website ||
                 about->website_label || about->credits || about->icon);
  }
  // Only the About item carries the record.
  std::size_t carriers = 0;
  // Counts About records across every submenu and item, so a record copied onto a second item
  // would raise the count above one.
  for (const Submenu& submenu : configured->submenus)
    for (const MenuItem& item : submenu.items) carriers += item.about.has_value();
  EXPECT_EQ(carriers, 1u);
}

// A one-window context named like kInputs, so menu titles match the name the fake system reports.
context::ApplicationContext named_context() {
  context::ApplicationContext ctx = testing::one_window_context();
  ctx.packageIdentity.name = "Velmoor Varuri";
  ctx.packageIdentity.version = SemVer::parse("3.57.3").value();
  return ctx;
}

// One menu is already installed when the setup hook runs, and the App knows its Window and Help
// submenus from that install.
TEST(DefaultMenu, RunAppInstallsItBeforeTheSetupHookAndRegistersWindowAndHelp) {
  auto log = std::make_shared<FakeLog>();
  log->application_name = "Velmoor Varuri";
  std::size_t installs_at_setup = 0;
  InstalledMenu installed;
  AppBuilder builder(RunKey{});
  builder.set_setup_hook([&](App& app) -> Result<void> {
    installs_at_setup = log->menus.size();
    installed = app.installed_menu();
    app.exit(0);
    return {};
  });
  ASSERT_TRUE(std::move(builder).run_app(named_context(), std::make_unique<FakeBackend>(log)).ok());
  EXPECT_EQ(installs_at_setup, 1u);
  ASSERT_TRUE(installed.menu && installed.window_menu && installed.help_menu);
  EXPECT_EQ(installed.window_menu->title, "Window");
  EXPECT_EQ(installed.help_menu->title, "Help");
  ASSERT_EQ(log->menus.size(), 1u);
  // The backend got the same menu the App reports as installed, with the system name in the About
  // title.
  EXPECT_EQ(log->menus[0].id, installed.menu->id);
  EXPECT_EQ(log->menus[0].submenus[0].items[0].title, "About Velmoor Varuri");
}

TEST(DefaultMenu, InstallSkipsAMissingWindowOrHelpSubmenu) {
  auto log = std::make_shared<FakeLog>();
  App app(named_context(), RunKey{}, {}, {}, std::make_unique<FakeBackend>(log));
  // A menu whose only submenu is titled "Only", giving install nothing to pick as Window or Help.
  Menu menu{"m", {Submenu{"x", "Only", true, {}}}};
  install_app_menu(app, menu);
  InstalledMenu installed = app.installed_menu();
  ASSERT_TRUE(installed.menu);
  EXPECT_EQ(installed.menu->id, "m");
  EXPECT_EQ(installed.window_menu, nullptr);
  EXPECT_EQ(installed.help_menu, nullptr);
  ASSERT_EQ(log->menus.size(), 1u);
}

// The hook never calls exit; the quit callback the core handed to install_app_menu ends the loop,
// runs the exit listeners and yields code 0.
TEST(DefaultMenu, TheMenuQuitRunsTheExitPath) {
  auto log = std::make_shared<FakeLog>();
  bool exit_listener_ran = false;
  AppBuilder builder(RunKey{});
  builder.set_setup_hook([&](App& app) -> Result<void> {
    app.on_exit([&] { exit_listener_ran = true; });
    log->menu_quit();
    return {};
  });
  auto code = std::move(builder).run_app(named_context(), std::make_unique<FakeBackend>(log));
  ASSERT_TRUE(code.ok());
  EXPECT_EQ(code.value(), 0);
  EXPECT_TRUE(exit_listener_ran);
}

TEST(DefaultMenu, CreateDefaultKeepsAFurtherMenuInTheCallersTableAndInstallsNothing) {
  auto log = std::make_shared<FakeLog>();
  std::optional<CallOutcome> outcome;
  std::shared_ptr<Webview> webview;
  InstalledMenu before, after;
  AppBuilder builder(RunKey{});
  builder.set_setup_hook([&](App& app) -> Result<void> {
    // A window is built so a webview exists to hold the resource that create_default returns.
    auto window = app.build_window(*window_builder_from_entry(context::WindowEntry{}));
    if (!window) return Error{window.error()};
    webview = (*window)->webview();
    before = app.installed_menu();
    const Module* menu = app.find_module("menu");
    const Command* command = menu ? find_command(menu->commands, "create_default") : nullptr;
    if (!command) return Error{"no create_default"};
    EXPECT_EQ(command->run_on, RunOn::Task);
    Invocation inv;
    inv.app = &app;
    inv.webview = webview;
    // The installed menu is read inside the settle callback, after the Task has finished, and the
    // loop exits there.
    inv.call = CallHandle([&app, &outcome, &after](CallOutcome o) {
      outcome = std::move(o);
      after = app.installed_menu();
      app.exit(0);
    });
    run_command(app, *command, std::move(inv));
    return {};
  });
  ASSERT_TRUE(std::move(builder).run_app(named_context(), std::make_unique<FakeBackend>(log)).ok());
  ASSERT_TRUE(outcome.has_value());
  ASSERT_EQ(outcome->kind, CallOutcome::Kind::Resolve);
  const auto& answer = std::get<nlohmann::json>(outcome->value);
  // The answer is a pair: the resource id in the webview's table and the new menu's id, which
  // differs from the installed one.
  ASSERT_TRUE(answer.is_array() && answer.size() == 2);
  auto rid = answer[0].get<ResourceId>();
  EXPECT_EQ(webview->resources().size(), 1u);
  EXPECT_TRUE(webview->resources().get<Resource>(rid).ok());
  EXPECT_NE(answer[1].get<std::string>(), before.menu->id);
  // create_default leaves the installed menu as it was, and the backend saw only the startup
  // install.
  EXPECT_EQ(after.menu, before.menu);
  EXPECT_EQ(log->menus.size(), 1u);
}

TEST(DefaultMenu, CreateDefaultIsOneOfTheModulesTwentyTwoCommands) {
  Module menu = builtin_menu_module();
  std::vector<std::string> names;
  for (const auto& [name, command] : menu.commands) names.push_back(name);
  // The names come in the order the command table yields them, here alphabetical, with
  // create_default among 22 entries.
  EXPECT_EQ(names, (std::vector<std::string>{
                       "append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new",
                       "popup", "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu",
                       "set_as_help_menu_for_nsapp", "set_as_window_menu", "set_as_windows_menu_for_nsapp",
                       "set_checked", "set_enabled", "set_icon", "set_text", "text"}));
}

TEST(DefaultMenu, FromAnotherThreadEachCreationRunsOnTheMainThreadAndFailsOnceTheLoopIsGone) {
  auto log = std::make_shared<FakeLog>();
  App app(named_context(), RunKey{}, {}, {}, std::make_unique<FakeBackend>(log));
  Result<Menu> during = Error{"not run"};
  CountingCreator recorder(0);
  std::thread builder;
  auto code = app.run([&](App& running) -> Result<void> {
    builder = std::thread([&] {
      // MainThreadMenuCreator sends each creation to the loop, so all 28 recorded threads equal
      // this test's thread, where the fake loop runs.
      MainThreadMenuCreator creator(running, recorder);
      during = build_default_menu(kInputs, creator);
      running.exit(0);
    });
    return {};
  });
  // Joined after run returns, because the builder thread is what calls exit.
  builder.join();
  ASSERT_TRUE(code.ok());
  EXPECT_TRUE(during.ok());
  ASSERT_EQ(recorder.threads.size(), 28u);
  for (auto id : recorder.threads) EXPECT_EQ(id, std::this_thread::get_id());
  Result<Menu> late = Error{"not run"};
  // With the loop gone the fake refuses posted jobs, so building from another thread now fails.
  std::thread([&] { late = build_default_menu(app); }).join();
  EXPECT_FALSE(late.ok());
}

}  // namespace
}  // namespace appshell::windowshell
