// Looking commands up in a table and running each where its entry says.
#include "windowshell/command_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "tests/windowshell/fake_backend.h"
#include "windowshell/app.h"

namespace appshell::windowshell {
namespace {

using testing::FakeBackend;
using testing::FakeLog;

// The three placements the test expects, one for each RunOn value in kCases.
enum class Where { AtOnceOnTheCaller, LaterOnTheMainThread, OnAWorker };

struct Case {
  const char* name;
  RunOn run_on;
  Where where;
};

const Case kCases[] = {
    {"inline", RunOn::Inline, Where::AtOnceOnTheCaller},
    {"main", RunOn::MainThread, Where::LaterOnTheMainThread},
    {"task", RunOn::Task, Where::OnAWorker},
};

// What one command body observed, written under the mutex because the Task entry writes from a
// worker.
struct Seen {
  std::thread::id thread;
  bool during_run_command = false;
  nlohmann::json answer;
};

TEST(CommandTable, RunsEachEntryWhereItSaysAndKnowsNoOtherName) {
  std::mutex mutex;
  std::map<std::string, Seen> seen;
  std::atomic<bool> in_run_command{false};
  std::atomic<std::size_t> settled{0};

  CommandTable table;
  for (const Case& c : kCases) {
    // Each body records its thread and whether run_command was still on the stack, then resolves
    // with its own command name.
    table[c.name] = {c.run_on, [&, name = std::string(c.name)](Invocation inv) {
                       {
                         std::lock_guard lock(mutex);
                         seen[name].thread = std::this_thread::get_id();
                         seen[name].during_run_command = in_run_command.load();
                       }
                       inv.call.resolve(inv.command);
                     }};
  }
  // Lookup is by exact name: a different case, a trailing space or an empty name finds nothing.
  EXPECT_EQ(find_command(table, "Inline"), nullptr);
  EXPECT_EQ(find_command(table, "task "), nullptr);
  EXPECT_EQ(find_command(table, ""), nullptr);

  auto log = std::make_shared<FakeLog>();
  // The fake backend runs posted jobs on the thread that calls run, so main_thread here is also
  // the loop's thread.
  App app({}, RunKey{}, {}, {}, std::make_unique<FakeBackend>(log));
  const auto main_thread = std::this_thread::get_id();
  auto code = app.run([&](App& running) -> Result<void> {
    for (const Case& c : kCases) {
      const Command* command = find_command(table, c.name);
      EXPECT_NE(command, nullptr) << c.name;
      if (command == nullptr) continue;
      Invocation inv;
      inv.command = c.name;
      inv.call = CallHandle([&, name = std::string(c.name)](CallOutcome outcome) {
        {
          std::lock_guard lock(mutex);
          seen[name].answer = std::get<nlohmann::json>(outcome.value);
        }
        // The loop exits only once all three calls have settled, so the worker's answer is not
        // lost; the counter is atomic because that answer arrives off the main thread.
        if (++settled == std::size(kCases)) running.exit(0);
      });
      // Set around run_command so that an Inline body sees true, while a MainThread body, run
      // later from the loop, sees false.
      in_run_command = true;
      run_command(running, *command, std::move(inv));
      in_run_command = false;
    }
    return {};
  });
  ASSERT_TRUE(code.ok());

  // The lock guards against a worker write still racing with these reads.
  std::lock_guard lock(mutex);
  for (const Case& c : kCases) {
    ASSERT_TRUE(seen.contains(c.name)) << c.name;
    const Seen& s = seen[c.name];
    EXPECT_EQ(s.answer, c.name) << c.name;
    switch (c.where) {
      case Where::AtOnceOnTheCaller:
        EXPECT_EQ(s.thread, main_thread) << c.name;
        EXPECT_TRUE(s.during_run_command) << c.name;
        break;
      case Where::LaterOnTheMainThread:
        EXPECT_EQ(s.thread, main_thread) << c.name;
        EXPECT_FALSE(s.during_run_command) << c.name;
        break;
      case Where::OnAWorker:
        EXPECT_NE(s.thread, main_thread) << c.name;
        break;
    }
  }
}

// After run returns, the fake's post refuses new jobs, so the MainThread entry never runs and its
// dropped handle rejects with kDroppedCallText.
TEST(CommandTable, AMainThreadEntryAfterTheLoopEndedDropsTheCall) {
  auto log = std::make_shared<FakeLog>();
  App app({}, RunKey{}, {}, {}, std::make_unique<FakeBackend>(log));
  ASSERT_TRUE(app.run([](App& a) -> Result<void> {
                   a.exit(0);
                   return {};
                 }).ok());
  bool ran = false;
  std::optional<CallOutcome> outcome;
  Command command{RunOn::MainThread, [&](Invocation) { ran = true; }};
  Invocation inv;
  inv.call = CallHandle([&](CallOutcome o) { outcome = std::move(o); });
  run_command(app, command, std::move(inv));
  EXPECT_FALSE(ran);
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(outcome->kind, CallOutcome::Kind::Reject);
  EXPECT_EQ(std::get<std::string>(outcome->value), kDroppedCallText);
}

}  // namespace
}  // namespace appshell::windowshell
