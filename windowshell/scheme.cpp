/*
 * Builds a SchemeResponder whose fallback, for a request it never answers, is a 500 plain-text
 * answer.
 */
#include "windowshell/scheme.h"

#include <string_view>

namespace appshell::windowshell {

namespace {
HttpResponse dropped_answer() {
  constexpr std::string_view text = "the request ended without an answer";
  return {500, {{"Content-Type", "text/plain"}}, Bytes(text.begin(), text.end())};
}
}  // namespace

SchemeResponder::SchemeResponder(SchemeAnswerFn answer) : once_(std::move(answer), &dropped_answer) {}

}  // namespace appshell::windowshell
