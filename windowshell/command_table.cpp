#include "windowshell/command_table.h"

#include <memory>
#include <utility>

#include "windowshell/app.h"

namespace appshell::windowshell {

const Command* find_command(const CommandTable& table, std::string_view name) {
  auto it = table.find(name);
  return it == table.end() ? nullptr : &it->second;
}

void run_command(App& app, const Command& command, Invocation invocation) {
  if (command.run_on == RunOn::Inline) {
    command.handler(std::move(invocation));
    return;
  }
  // Tasks and posted jobs are copyable; the invocation is not, so the job shares it.
  auto job = [handler = command.handler, shared = std::make_shared<Invocation>(std::move(invocation))] {
    handler(std::move(*shared));
  };
  if (command.run_on == RunOn::Task) {
    app.spawn_task(std::move(job));
  } else {
    app.post_to_main(std::move(job));
  }
}

}  // namespace appshell::windowshell
