#pragma once
// Move-only owner of a one-shot answer: the first settle wins and later ones are
// ignored. One destroyed, or assigned over, while still unsettled settles with its
// fallback value, so that whoever waits for the answer never hangs.
//
// Not for concurrent use: one owner at a time settles it, from any thread.
#include <functional>
#include <utility>

namespace appshell {

template <typename T>
class SettleOnce {
 public:
  using Sink = std::function<void(T)>;
  using Fallback = T (*)();

  SettleOnce() = default;
  SettleOnce(Sink sink, Fallback fallback) : sink_(std::move(sink)), fallback_(fallback) {}
  SettleOnce(SettleOnce&& other) noexcept
      : sink_(std::exchange(other.sink_, nullptr)), fallback_(other.fallback_) {}
  SettleOnce& operator=(SettleOnce&& other) noexcept {
    if (this != &other) {
      settle_with_fallback();
      sink_ = std::exchange(other.sink_, nullptr);
      fallback_ = other.fallback_;
    }
    return *this;
  }
  SettleOnce(const SettleOnce&) = delete;
  SettleOnce& operator=(const SettleOnce&) = delete;
  ~SettleOnce() { settle_with_fallback(); }

  // True while an answer is still owed.
  bool pending() const { return static_cast<bool>(sink_); }

  void settle(T value) {
    if (!sink_) return;
    // Emptied before the call: a sink that settles again reaches nothing.
    Sink sink = std::exchange(sink_, nullptr);
    sink(std::move(value));
  }

 private:
  void settle_with_fallback() {
    if (sink_) settle(fallback_());
  }

  Sink sink_;
  Fallback fallback_ = nullptr;
};

}  // namespace appshell
