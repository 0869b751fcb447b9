/*
 * Tests the settle-once rule behind CallHandle and SchemeResponder. The first answer reaches the
 * sink and later ones are dropped. An object destroyed or assigned over while still pending
 * delivers its fallback instead. SettleOnce<int> is driven through a table of step functions, each
 * recording into its own Settled sink. CallHandle is then checked through a Recorder for
 * resolving, rejecting on drop, moving, reassignment and settling on another thread, and
 * Invocation::json_args is checked for a call whose arguments are raw bytes.
 */
#include "windowshell/invocation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/settle_once.h"
#include "windowshell/scheme.h"

namespace appshell::windowshell {
namespace {

// The settle-once rule that CallHandle and SchemeResponder share.
using Once = SettleOnce<int>;

// The fallback every test Once carries, so a -1 among a Settled's values marks a Once that ended
// without being settled.
int fallback() { return -1; }

// Collects each value delivered by the Once objects it makes; make() captures this, so every Once
// must end before its Settled does.
struct Settled {
  std::vector<int> values;
  Once make() {
    return Once([this](int v) { values.push_back(v); }, &fallback);
  }
};

TEST(SettleOnce, FirstSettleWinsAndAnUnsettledOneEndsWithItsFallback) {
  struct Case {
    const char* what;
    std::function<void(Settled&)> steps;
    std::vector<int> values;
  };
  const std::vector<Case> cases = {
      {"later settles are ignored",
       [](Settled& s) {
         Once once = s.make();
         EXPECT_TRUE(once.pending());
         once.settle(1);
         EXPECT_FALSE(once.pending());
         once.settle(2);
       },
       {1}},
      {"destroyed unsettled", [](Settled& s) { Once once = s.make(); }, {-1}},
      {"a move hands the answer over",
       [](Settled& s) {
         Once from = s.make();
         Once to = std::move(from);
         EXPECT_FALSE(from.pending());
         EXPECT_TRUE(to.pending());
         // The move left `from` empty, so its settle reaches nothing and only `to`'s 6 is
         // recorded.
         from.settle(5);
         to.settle(6);
       },
       {6}},
      {"assigned over while pending",
       [](Settled& s) {
         Once once = s.make();
         // Assigning over the pending Once delivers its fallback first, which is why the expected
         // values are -1 and then 3.
         once = s.make();
         once.settle(3);
       },
       {-1, 3}},
      {"assigned over once settled",
       [](Settled& s) {
         Once once = s.make();
         once.settle(1);
         // The settled Once owes no fallback when replaced; the new one is destroyed unsettled at
         // the end of the lambda, adding -1 after the 1.
         once = s.make();
       },
       {1, -1}},
      {"a sink that settles again reaches nothing",
       [](Settled& s) {
         Once once;
         once = Once(
             [&](int v) {
               s.values.push_back(v);
               // By now `once` is already settled, so this nested settle is ignored and v + 1
               // never reaches the values.
               once.settle(v + 1);
             },
             &fallback);
         once.settle(1);
       },
       {1}},
      {"an empty one owes nothing",
       [](Settled&) {
         // A default-constructed Once has no sink, so settling it records nothing and its
         // destruction adds no fallback.
         Once once;
         EXPECT_FALSE(once.pending());
         once.settle(1);
       },
       {}},
  };
  for (const auto& c : cases) {
    // A fresh Settled for each case keeps one case's deliveries out of the next case's expected
    // list.
    Settled settled;
    c.steps(settled);
    EXPECT_EQ(settled.values, c.values) << c.what;
  }
}

// The braces end the responder before it answers; the expected reply is a 500 with a plain-text
// body.
TEST(SchemeResponder, ADroppedResponderFailsItsRequest) {
  std::vector<HttpResponse> answers;
  { SchemeResponder responder([&](HttpResponse r) { answers.push_back(std::move(r)); }); }
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].status, 500);
  EXPECT_EQ(answers[0].headers, (HeaderList{{"Content-Type", "text/plain"}}));
  EXPECT_EQ(std::string(answers[0].body.begin(), answers[0].body.end()), "the request ended without an answer");
}

// Stores every outcome its handles deliver, so a count above one would show a second settle
// getting through.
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
  // Arrives after resolve, so the outcome count stays at one and the kind stays Resolve.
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
  // The drop rejection carries kDroppedCallText as a string value, not JSON.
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
  // Replacing a pending handle rejects the first Recorder's call at once, while the new handle
  // stays pending and records nothing.
  h = second.handle();
  ASSERT_EQ(first.outcomes.size(), 1u);
  EXPECT_EQ(first.outcomes[0].kind, CallOutcome::Kind::Reject);
  EXPECT_TRUE(second.outcomes.empty());
}

TEST(CallHandle, SettlesFromAnotherThread) {
  Recorder r;
  CallHandle h = r.handle();
  // The handle is moved into the thread's lambda, so the call settles there; join orders that
  // write before the asserts read outcomes.
  std::thread([h = std::move(h)]() mutable { resolve_call(h, CallOutcome::resolve_text("done")); }).join();
  ASSERT_EQ(r.outcomes.size(), 1u);
  EXPECT_EQ(std::get<std::string>(r.outcomes[0].value), "done");
}

TEST(Invocation, JsonArgsOfARawBytesCallIsAnEmptyObject) {
  Invocation inv;
  // Arguments given as raw bytes make json_args an empty object rather than an error, while JSON
  // arguments are returned as given.
  inv.args = Bytes{9};
  EXPECT_TRUE(inv.json_args().is_object());
  EXPECT_TRUE(inv.json_args().empty());
  inv.args = nlohmann::json{{"a", 1}};
  EXPECT_EQ(inv.json_args()["a"], 1);
}

}  // namespace
}  // namespace appshell::windowshell
