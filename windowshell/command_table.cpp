#include "windowshell/command_table.h"

#include <memory>

#include "windowshell/task_runtime.h"

namespace appshell::windowshell {

CommandHandler command_table(CommandMap commands) {
  auto table = std::make_shared<const CommandMap>(std::move(commands));
  return [table](Invocation&& invocation) {
    auto it = table->find(invocation.module_command);
    if (it == table->end()) return false;
    spawn_task([body = it->second, inv = std::make_shared<Invocation>(std::move(invocation))] { body(*inv); });
    return true;
  };
}

}  // namespace appshell::windowshell
