// The dialog module's reading of the page's arguments and its answers, on a
// backend without a display that answers the dialogs as the test chose.
#include "shell/modules/dialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/shell/modules/module_test_call.h"
#include "tests/windowshell/fake_backend.h"
#include "windowshell/app.h"

namespace appshell::shell {
namespace {

using windowshell::RunOn;

TEST(DialogRequests, ReadTheOptionsOfOpenAndSave) {
  const nlohmann::json args = {{"options",
                                {{"title", "Pick"},
                                 {"defaultPath", "/home/u"},
                                 {"multiple", true},
                                 {"filters", {{{"name", "Images"}, {"extensions", {"png", "jpg"}}}}}}}};
  Result<OpenDialogRequest> open = open_dialog_request(args);
  ASSERT_TRUE(open.ok()) << open.error();
  EXPECT_EQ(open->title, "Pick");
  EXPECT_EQ(open->default_path, "/home/u");
  EXPECT_TRUE(open->multiple);
  EXPECT_FALSE(open->directory);
  ASSERT_EQ(open->filters.size(), 1u);
  EXPECT_EQ(open->filters[0].name, "Images");
  EXPECT_THAT(open->filters[0].extensions, ::testing::ElementsAre("png", "jpg"));

  Result<SaveDialogRequest> save = save_dialog_request(nlohmann::json::object());
  ASSERT_TRUE(save.ok()) << save.error();
  EXPECT_FALSE(save->title.has_value());
  EXPECT_TRUE(save->filters.empty());

  const nlohmann::json refused[] = {
      {{"options", "x"}},
      {{"options", {{"title", 3}}}},
      {{"options", {{"multiple", "yes"}}}},
      {{"options", {{"filters", {{{"name", "x"}}}}}}},
      {{"options", {{"filters", {{{"name", "x"}, {"extensions", {1}}}}}}}},
  };
  for (const nlohmann::json& bad : refused) {
    EXPECT_FALSE(open_dialog_request(bad).ok()) << bad.dump();
  }
}

TEST(DialogRequests, ReadTheMessageKindAndButtons) {
  struct Case {
    nlohmann::json args;
    bool ok;
    MessageKind kind = MessageKind::Info;
    MessageButtons buttons = MessageButtons::Ok;
    std::optional<std::string> ok_label = std::nullopt;
  };
  const Case cases[] = {
      {{{"message", "Hi"}}, true},
      {{{"message", "Hi"}, {"kind", "warning"}, {"buttons", "YesNo"}}, true, MessageKind::Warning, MessageButtons::YesNo},
      {{{"message", "Hi"}, {"kind", "error"}, {"buttons", "OkCancel"}}, true, MessageKind::Error, MessageButtons::OkCancel},
      {{{"message", "Hi"}, {"buttons", {{"ok", "Go"}, {"cancel", "Stay"}}}}, true, MessageKind::Info,
       MessageButtons::OkCancel, "Go"},
      {{{"message", "Hi"}, {"buttons", {{"ok", "Go"}}}}, true, MessageKind::Info, MessageButtons::Ok, "Go"},
      {{{"message", "Hi"}, {"kind", "loud"}}, false},
      {{{"message", "Hi"}, {"buttons", "Maybe"}}, false},
      {{{"message", 1}}, false},
      {nlohmann::json::object(), false},
  };
  for (const Case& c : cases) {
    Result<MessageDialogRequest> request = message_dialog_request(c.args);
    ASSERT_EQ(request.ok(), c.ok) << c.args.dump();
    if (!request.ok()) continue;
    EXPECT_EQ(request->message, "Hi");
    EXPECT_EQ(request->kind, c.kind) << c.args.dump();
    EXPECT_EQ(request->buttons, c.buttons) << c.args.dump();
    EXPECT_EQ(request->ok_label, c.ok_label) << c.args.dump();
  }
}

TEST(DialogAnswers, AreNullOnCancelAndAListOnlyForMultiple) {
  OpenDialogRequest single;
  OpenDialogRequest multiple;
  multiple.multiple = true;
  const std::vector<std::string> two = {"/a", "/b"};
  EXPECT_EQ(open_dialog_answer(single, std::nullopt), nullptr);
  EXPECT_EQ(open_dialog_answer(multiple, std::vector<std::string>{}), nullptr);
  EXPECT_EQ(open_dialog_answer(single, two), "/a");
  EXPECT_EQ(open_dialog_answer(multiple, two), nlohmann::json(two));
  EXPECT_EQ(save_dialog_answer(std::nullopt), nullptr);
  EXPECT_EQ(save_dialog_answer("/s"), "/s");
}

// What the backend was asked, one line per dialog: its kind and its title or message.
std::vector<std::string> asked(const windowshell::testing::FakeLog& log) {
  std::vector<std::string> out;
  for (const auto& dialog : log.dialogs) {
    if (const auto* open = std::get_if<OpenDialogRequest>(&dialog)) out.push_back("open:" + open->title.value_or(""));
    if (const auto* save = std::get_if<SaveDialogRequest>(&dialog)) out.push_back("save:" + save->title.value_or(""));
    if (const auto* message = std::get_if<MessageDialogRequest>(&dialog)) out.push_back("message:" + message->message);
  }
  return out;
}

TEST(DialogModule, RunsEachDialogOnTheMainThreadAndAnswersThePage) {
  auto log = std::make_shared<windowshell::testing::FakeLog>();
  windowshell::App app({}, windowshell::RunKey{}, {}, {},
                       std::make_unique<windowshell::testing::FakeBackend>(log));
  windowshell::Module module = make_dialog_module({"alerts"});
  EXPECT_EQ(module.name, "dialog");
  EXPECT_EQ(module.page_script, "alerts");

  log->open_answer = std::vector<std::string>{"/x/y.png"};
  testing::CapturedCall open;
  ASSERT_EQ(open.run(module, "open", {{"options", {{"title", "T"}}}}, &app), RunOn::MainThread);
  EXPECT_TRUE(testing::resolved_with(open.wait(), "/x/y.png"));

  testing::CapturedCall save;
  ASSERT_EQ(save.run(module, "save", nlohmann::json::object(), &app), RunOn::MainThread);
  EXPECT_TRUE(testing::resolved_with(save.wait(), nullptr));

  log->message_answer = true;
  testing::CapturedCall message;
  ASSERT_EQ(message.run(module, "message", {{"message", "Sure?"}, {"buttons", "YesNo"}}, &app), RunOn::MainThread);
  EXPECT_TRUE(testing::resolved_with(message.wait(), true));

  EXPECT_THAT(asked(*log), ::testing::ElementsAre("open:T", "save:", "message:Sure?"));

  // A bad argument is answered without showing anything.
  testing::CapturedCall bad;
  ASSERT_EQ(bad.run(module, "message", {{"message", nullptr}}, &app), RunOn::MainThread);
  EXPECT_EQ(testing::rejection_text(bad.wait()), "missing argument `message` of command `message`");
  EXPECT_EQ(log->dialogs.size(), 3u);

  // "confirm" is the page's confirm, not a command of the module.
  testing::CapturedCall confirm;
  EXPECT_EQ(confirm.run(module, "confirm", {{"message", "x"}}, &app), std::nullopt);
}

}  // namespace
}  // namespace appshell::shell
