#include "windowshell/scheme.h"

#include <string_view>

namespace appshell::windowshell {

namespace {
HttpResponse dropped_answer() {
  constexpr std::string_view text = "the request ended without an answer";
  return {500, {{"Content-Type", "text/plain"}}, Bytes(text.begin(), text.end())};
}
}  // namespace

SchemeResponder::SchemeResponder(SchemeAnswerFn answer) : answer_(std::move(answer)) {}

SchemeResponder::SchemeResponder(SchemeResponder&& other) noexcept : answer_(std::move(other.answer_)) {
  other.answer_ = nullptr;
}

SchemeResponder& SchemeResponder::operator=(SchemeResponder&& other) noexcept {
  if (this != &other) {
    if (answer_) respond(dropped_answer());
    answer_ = std::move(other.answer_);
    other.answer_ = nullptr;
  }
  return *this;
}

SchemeResponder::~SchemeResponder() {
  if (answer_) respond(dropped_answer());
}

void SchemeResponder::respond(HttpResponse response) {
  if (!answer_) return;
  SchemeAnswerFn answer = std::move(answer_);
  answer_ = nullptr;
  answer(std::move(response));
}

}  // namespace appshell::windowshell
