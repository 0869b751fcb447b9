#include "windowshell/invocation.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace appshell::windowshell {
namespace {

struct Recorder {
  std::vector<CallOutcome> outcomes;
  CallHandle handle() {
    return CallHandle([this](CallOutcome o) { outcomes.push_back(std::move(o)); });
  }
};

TEST(CallHandle, SettlesExactlyOnce) {
  Recorder r;
  CallHandle h = r.handle();
  EXPECT_TRUE(h.pending());
  h.resolve(nlohmann::json{{"port", 8042}});
  h.reject_text("late");
  EXPECT_FALSE(h.pending());
  ASSERT_EQ(r.outcomes.size(), 1u);
  EXPECT_EQ(r.outcomes[0].kind, CallOutcome::Kind::Resolve);
  EXPECT_EQ(std::get<nlohmann::json>(r.outcomes[0].value)["port"], 8042);
}

TEST(CallHandle, ADroppedHandleRejectsItsCall) {
  Recorder r;
  { CallHandle h = r.handle(); }
  ASSERT_EQ(r.outcomes.size(), 1u);
  EXPECT_EQ(r.outcomes[0].kind, CallOutcome::Kind::Reject);
  EXPECT_EQ(std::get<std::string>(r.outcomes[0].value), kDroppedCallText);
}

TEST(CallHandle, MovingHandsTheCallOver) {
  Recorder r;
  CallHandle a = r.handle();
  CallHandle b = std::move(a);
  EXPECT_FALSE(a.pending());
  EXPECT_TRUE(b.pending());
  b.resolve_bytes({1, 2, 3});
  ASSERT_EQ(r.outcomes.size(), 1u);
  EXPECT_EQ(std::get<Bytes>(r.outcomes[0].value), (Bytes{1, 2, 3}));
}

TEST(CallHandle, AssigningOverAPendingHandleRejectsTheOldCall) {
  Recorder first, second;
  CallHandle h = first.handle();
  h = second.handle();
  ASSERT_EQ(first.outcomes.size(), 1u);
  EXPECT_EQ(first.outcomes[0].kind, CallOutcome::Kind::Reject);
  EXPECT_TRUE(second.outcomes.empty());
}

TEST(CallHandle, SettlesFromAnotherThread) {
  Recorder r;
  CallHandle h = r.handle();
  std::thread([h = std::move(h)]() mutable { resolve_call(h, CallOutcome::resolve_text("done")); }).join();
  ASSERT_EQ(r.outcomes.size(), 1u);
  EXPECT_EQ(std::get<std::string>(r.outcomes[0].value), "done");
}

TEST(Invocation, JsonArgsOfARawBytesCallIsAnEmptyObject) {
  Invocation inv;
  inv.args = Bytes{9};
  EXPECT_TRUE(inv.json_args().is_object());
  EXPECT_TRUE(inv.json_args().empty());
  inv.args = nlohmann::json{{"a", 1}};
  EXPECT_EQ(inv.json_args()["a"], 1);
}

}  // namespace
}  // namespace appshell::windowshell
