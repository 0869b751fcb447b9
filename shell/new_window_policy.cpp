/*
 * Answers Allow to every new-window request without looking at it.
 */
#include "shell/new_window_policy.h"

namespace appshell::shell {

windowshell::NewWindowResponse allow_new_window(const windowshell::NewWindowRequest& /*request*/) {
  return windowshell::NewWindowResponse::Allow;
}

}  // namespace appshell::shell
