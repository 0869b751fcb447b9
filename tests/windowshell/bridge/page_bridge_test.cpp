// The page bridge as run_app installs it: its built-in modules among the core's, and
// calls with a wrong key held, never answered while the calling document lives,
// released when a new document commits in its web view or when the web view goes away.
#include "windowshell/bridge/page_bridge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "tests/windowshell/fake_backend.h"
#include "windowshell/app.h"

namespace appshell::windowshell {
namespace {

using testing::FakeBackend;
using testing::FakeLog;
using testing::named;

struct Held {
  int answers = 0;
};

// Sends a call without a key to the ipc scheme from `from`; `held` counts its answers.
void send_keyless_call(FakeLog& log, const NativeWebview* from, const std::shared_ptr<Held>& held) {
  auto it = std::find(log.schemes.begin(), log.schemes.end(), "ipc");
  ASSERT_NE(it, log.schemes.end());
  NativeSchemeHandler& handler = log.scheme_handlers[static_cast<std::size_t>(it - log.schemes.begin())];
  SchemeRequest request;
  request.url = "ipc://localhost/ping";
  request.method = "POST";
  handler(std::move(request), SchemeResponder([held](HttpResponse) { ++held->answers; }), from);
}

// Runs an app with one window and hands `step` the window's native web view on the loop.
void run_one_window(const std::function<void(App&, FakeLog&, const NativeWebview*)>& step) {
  auto log = std::make_shared<FakeLog>();
  AppBuilder builder(RunKey{});
  builder.set_page_bridge(page_bridge_installer());
  builder.set_setup_hook([&, log](App& app) -> Result<void> {
    auto wb = window_builder_from_entry(context::WindowEntry{});
    if (!wb) return Error{wb.error()};
    auto window = app.build_window(*wb);
    if (!window) return Error{window.error()};
    const NativeWebview* native = (*window)->webview()->native();
    step(app, *log, native);
    app.exit(0);
    return {};
  });
  auto result = std::move(builder).run_app(testing::one_window_context(), std::make_unique<FakeBackend>(log));
  ASSERT_TRUE(result.ok());
}

TEST(RunApp, BuiltInModulesFollowTheRegisteredOnes) {
  std::vector<std::string> names;
  AppBuilder builder(RunKey{});
  builder.set_page_bridge(page_bridge_installer());
  builder.register_module(named("oauth")).register_module(named("window-state"));
  builder.set_setup_hook([&](App& app) -> Result<void> {
    for (const Module& m : app.modules()) names.push_back(m.name);
    app.exit(0);
    return {};
  });
  auto log = std::make_shared<FakeLog>();
  auto result = std::move(builder).run_app(testing::one_window_context(), std::make_unique<FakeBackend>(log));
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(names, (std::vector<std::string>{"oauth", "window-state", "app", "event", "image", "menu", "path",
                                             "resources", "tray", "webview", "window"}));
}

TEST(PageBridgeHeldCalls, StayUnansweredWhileTheDocumentLivesAndGoWhenANewOneCommits) {
  auto held = std::make_shared<Held>();
  run_one_window([&](App&, FakeLog& log, const NativeWebview* native) {
    send_keyless_call(log, native, held);
    EXPECT_EQ(held->answers, 0);
    log.callbacks[0].page_load(PageLoad::Started, "appshell://localhost/next");
    EXPECT_EQ(held->answers, 0);
    log.callbacks[0].page_load(PageLoad::Committed, "appshell://localhost/next");
    EXPECT_EQ(held->answers, 1);
  });
  EXPECT_EQ(held->answers, 1);
}

TEST(PageBridgeHeldCalls, GoWhenTheirWebViewIsDestroyed) {
  auto held = std::make_shared<Held>();
  auto other = std::make_shared<Held>();
  run_one_window([&](App& app, FakeLog& log, const NativeWebview* native) {
    send_keyless_call(log, native, held);
    // A call from another view is not released with this one.
    testing::FakeWebview stranger;
    send_keyless_call(log, &stranger, other);
    ASSERT_NE(page_bridge_of(app), nullptr);
    EXPECT_EQ(held->answers, 0);
    log.callbacks[0].destroyed();
    EXPECT_EQ(held->answers, 1);
    EXPECT_EQ(other->answers, 0);
  });
}

}  // namespace
}  // namespace appshell::windowshell
