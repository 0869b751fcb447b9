// The page bridge as run_app installs it: its built-in modules among the core's; calls
// with a wrong key held (bounded), never answered while the calling document lives,
// released when its document or web view goes; and the sender rules.
#include "windowshell/bridge/page_bridge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/windowshell/fake_backend.h"
#include "windowshell/app.h"
#include "windowshell/bridge/ipc_call.h"
#include "windowshell/run_key.h"

namespace appshell::windowshell {
namespace {

using testing::FakeBackend;
using testing::FakeLog;
using testing::named;

struct Held {
  int answers = 0;
  std::vector<HttpResponse> responses;
};

const std::string kKeyText = run_key_text(RunKey{});

// One scheme call as the backend hands it on: `from` is the labelled web view (null
// for a window a page opened), `view` the backend's id of the sender.
struct SchemeCall {
  const NativeWebview* from = nullptr;
  ViewId view = 0;
  std::optional<std::string> key;
  std::string cmd = "ping";
  std::string origin = "appshell://localhost";
  // The stamp as the backend verified it; by default the one for ids 1 and 2.
  std::optional<std::string> stamp = sender_stamp(1, 2);
};

void send(FakeLog& log, const SchemeCall& call, const std::shared_ptr<Held>& held) {
  auto it = std::find(log.schemes.begin(), log.schemes.end(), "ipc");
  ASSERT_NE(it, log.schemes.end());
  NativeSchemeHandler& handler = log.scheme_handlers[static_cast<std::size_t>(it - log.schemes.begin())];
  SchemeRequest request;
  request.url = "ipc://localhost/" + call.cmd;
  request.method = "POST";
  request.headers = {{"Appshell-Callback", "1"}, {"Appshell-Error", "2"}, {"Origin", call.origin}};
  if (call.key) request.headers.emplace_back("Appshell-Invoke-Key", *call.key);
  // Not JSON without the key: such a call is never parsed.
  request.body = call.key == kKeyText ? Bytes{'{', '}'} : Bytes(1 << 20, '{');
  request.view = call.view;
  request.top_document_stamp = call.stamp;
  handler(std::move(request), SchemeResponder([held](HttpResponse r) {
            ++held->answers;
            held->responses.push_back(std::move(r));
          }),
          call.from);
}

// Sends a call without a key to the ipc scheme from `from`; `held` counts its answers.
void send_keyless_call(FakeLog& log, const NativeWebview* from, const std::shared_ptr<Held>& held) {
  send(log, SchemeCall{from, from ? from->id() : 0, std::nullopt}, held);
}

std::string body_text(const HttpResponse& response) { return {response.body.begin(), response.body.end()}; }

// Runs an app with one window and a shell command "ping" (answers "pong") and hands
// `step` the window's native web view on the loop.
void run_one_window(const std::function<void(App&, FakeLog&, const NativeWebview*)>& step) {
  auto log = std::make_shared<FakeLog>();
  AppBuilder builder(RunKey{});
  builder.set_page_bridge(page_bridge_installer());
  CommandTable commands;
  commands["ping"] = Command{RunOn::Inline, [](Invocation invocation) { invocation.call.resolve("pong"); }};
  builder.set_shell_commands(std::move(commands));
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
  EXPECT_EQ(names, (std::vector<std::string>{"oauth", "window-state", "path", "event", "window", "webview", "app",
                                             "image", "menu", "resources", "tray"}));
}

TEST(PageBridgeHeldCalls, StayUnansweredWhileTheDocumentLivesAndGoWhenItIsGone) {
  auto held = std::make_shared<Held>();
  auto other = std::make_shared<Held>();
  run_one_window([&](App&, FakeLog& log, const NativeWebview* native) {
    send_keyless_call(log, native, held);
    // A window a page opened: none of the shell's views, and still held and released.
    send(log, SchemeCall{nullptr, 777, std::nullopt}, other);
    EXPECT_EQ(held->answers, 0);
    EXPECT_EQ(other->answers, 0);
    log.host->document_gone(native->id());
    EXPECT_EQ(held->answers, 1);
    EXPECT_EQ(other->answers, 0);
    log.host->document_gone(777);
    EXPECT_EQ(other->answers, 1);
    // Released requests fail: none was answered as a call.
    EXPECT_EQ(held->responses.at(0).status, 500);
  });
}

TEST(PageBridgeHeldCalls, AreBoundedPerViewAndTheOldestFailFirst) {
  constexpr int kSent = 70;
  std::vector<std::shared_ptr<Held>> calls;
  run_one_window([&](App& app, FakeLog& log, const NativeWebview*) {
    CallIntake& intake = page_bridge_of(app)->intake();
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < kSent; ++i) {
      calls.push_back(std::make_shared<Held>());
      send(log, SchemeCall{nullptr, 777, "AAAAAAAAAAAAAAAAAAAA"}, calls.back());
    }
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(intake.held_count(777), CallIntake::kHeldPerView);
    EXPECT_EQ(intake.dropped_count(777), static_cast<std::size_t>(kSent));
    for (int i = 0; i < kSent; ++i)
      EXPECT_EQ(calls[i]->answers, i < kSent - static_cast<int>(CallIntake::kHeldPerView) ? 1 : 0) << i;
    // One line for the document, however many calls it sent.
    EXPECT_EQ(err, std::string(kKeyMismatchLine) + "\n");
    log.host->document_gone(777);
    EXPECT_EQ(intake.held_count(777), 0u);
    for (auto& call : calls) EXPECT_EQ(call->answers, 1);
  });
}

TEST(PageBridgeHeldCalls, OneLinePerViewAndDocument) {
  run_one_window([&](App&, FakeLog& log, const NativeWebview* native) {
    auto held = std::make_shared<Held>();
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) send_keyless_call(log, native, held);
    for (int i = 0; i < 2; ++i) send(log, SchemeCall{nullptr, 777, "wrong"}, held);
    log.host->document_gone(native->id());
    send_keyless_call(log, native, held);
    std::string err = ::testing::internal::GetCapturedStderr();
    const std::string line = std::string(kKeyMismatchLine) + "\n";
    EXPECT_EQ(err, line + line + line);
  });
}

// With the right key, who sent the call decides: only the top-level document of a
// labelled web view has it carried out; a shell command also needs the shell's origin.
TEST(PageBridgeSender, OnlyALabelledTopDocumentIsCarriedOut) {
  run_one_window([&](App&, FakeLog& log, const NativeWebview* native) {
    struct Case {
      const char* name;
      SchemeCall call;
      int status;
      std::string body;
    };
    const std::string refused = "\"Command ping not allowed by ACL\"";
    const std::vector<Case> cases = {
        {"main top document", {native, native->id(), kKeyText}, 200, "\"pong\""},
        {"a page's window", {nullptr, 777, kKeyText}, 400, refused},
        {"no stamp (a frame)", {native, native->id(), kKeyText, "ping", "appshell://localhost", std::nullopt}, 400,
         refused},
        {"stamp of another call", {native, native->id(), kKeyText, "ping", "appshell://localhost", sender_stamp(1, 3)},
         400, refused},
        {"remote page", {native, native->id(), kKeyText, "ping", "http://127.0.0.1:9"}, 400, refused},
        {"data: frame", {native, native->id(), kKeyText, "ping", "null"}, 400, refused},
        {"module command of a page's window",
         {nullptr, 777, kKeyText, "plugin%3Aevent%7Cemit"}, 400, "\"Command plugin:event|emit not allowed by ACL\""},
    };
    for (const auto& c : cases) {
      auto held = std::make_shared<Held>();
      send(log, c.call, held);
      ASSERT_EQ(held->answers, 1) << c.name;
      EXPECT_EQ(held->responses[0].status, c.status) << c.name;
      EXPECT_EQ(body_text(held->responses[0]), c.body) << c.name;
    }
  });
}

TEST(PageBridgeSender, MessagesAreAnsweredInTheViewThatSentThem) {
  run_one_window([&](App&, FakeLog& log, const NativeWebview* native) {
    auto message = [&](const NativeWebview* from, ViewId view, const std::string& key, std::vector<std::string>& out) {
      ScriptMessage m;
      m.view = view;
      m.page = "appshell://localhost/index.html";
      m.text = R"({"invokeKey":")" + key + R"(","cmd":"ping","callback":5,"error":6})";
      m.reply = [&out](std::string script) { out.push_back(std::move(script)); };
      log.host->deliver_message("ipc", std::move(m), from);
    };
    std::vector<std::string> main_replies, popup_replies, forged_replies;
    message(native, native->id(), kKeyText, main_replies);
    message(nullptr, 777, kKeyText, popup_replies);
    ::testing::internal::CaptureStderr();
    message(native, native->id(), "wrong", forged_replies);
    std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(main_replies.size(), 1u);
    EXPECT_NE(main_replies[0].find("runCallback(5,\"pong\")"), std::string::npos) << main_replies[0];
    ASSERT_EQ(popup_replies.size(), 1u);
    EXPECT_NE(popup_replies[0].find("runCallback(6,\"Command ping not allowed by ACL\")"), std::string::npos)
        << popup_replies[0];
    EXPECT_TRUE(forged_replies.empty());
    EXPECT_EQ(err, std::string(kKeyMismatchLine) + "\n");
    // Nothing went to the main web view itself.
    EXPECT_TRUE(dynamic_cast<const testing::FakeWebview*>(native)->evaluated.empty());
  });
}

}  // namespace
}  // namespace appshell::windowshell
