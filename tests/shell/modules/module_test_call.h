#pragma once
// A command call made the way the call intake makes one, whose outcome the test
// can wait for and read, and a command table's handler run on the test's thread.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "windowshell/command_table.h"
#include "windowshell/invocation.h"
#include "windowshell/module.h"

namespace appshell::shell::testing {

class CapturedCall {
 public:
  windowshell::Invocation invocation(std::string module, std::string command, nlohmann::json args) {
    windowshell::Invocation call;
    call.command = "plugin:" + module + "|" + command;
    call.module = std::move(module);
    call.module_command = std::move(command);
    call.args = std::move(args);
    call.window_label = "main";
    call.webview_label = "main";
    call.call = windowshell::CallHandle([state = state_](windowshell::CallOutcome outcome) {
      std::lock_guard lock(state->mutex);
      state->outcome = std::move(outcome);
      state->settled.notify_all();
    });
    return call;
  }

  // Runs `command` of `module` with `args` on the calling thread, as a call in `app`
  // when one is given; answers where the table has it run, or none (nothing ran) for
  // a command the module does not know.
  std::optional<windowshell::RunOn> run(const windowshell::Module& module, std::string command, nlohmann::json args,
                                        windowshell::App* app = nullptr) {
    const windowshell::Command* found = windowshell::find_command(module.commands, command);
    if (found == nullptr) return std::nullopt;
    windowshell::Invocation call = invocation(module.name, std::move(command), std::move(args));
    call.app = app;
    found->handler(std::move(call));
    return found->run_on;
  }

  // The outcome, once the call is settled (waits up to ten seconds).
  std::optional<windowshell::CallOutcome> wait() {
    std::unique_lock lock(state_->mutex);
    state_->settled.wait_for(lock, std::chrono::seconds(10), [&] { return state_->outcome.has_value(); });
    return state_->outcome;
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable settled;
    std::optional<windowshell::CallOutcome> outcome;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

inline bool resolved_with(const std::optional<windowshell::CallOutcome>& outcome, const nlohmann::json& value) {
  if (!outcome || outcome->kind != windowshell::CallOutcome::Kind::Resolve) return false;
  const auto* json = std::get_if<nlohmann::json>(&outcome->value);
  return json != nullptr && *json == value;
}

// The rejection text, or none when the call was not rejected with a text.
inline std::optional<std::string> rejection_text(const std::optional<windowshell::CallOutcome>& outcome) {
  if (!outcome || outcome->kind != windowshell::CallOutcome::Kind::Reject) return std::nullopt;
  const auto* text = std::get_if<std::string>(&outcome->value);
  if (text == nullptr) return std::nullopt;
  return *text;
}

}  // namespace appshell::shell::testing
