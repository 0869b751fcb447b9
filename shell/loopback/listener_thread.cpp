#include "shell/loopback/listener_thread.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "base/system/syscalls.h"
#include "shell/loopback/request_reader.h"

namespace appshell::shell {
namespace {

using Clock = std::chrono::steady_clock;

// Writes all of `bytes`, or as much as the peer takes. A browser that has gone
// away must not end the listener, so a failed write only ends the reply; the
// reply is far smaller than a socket's send buffer, so it does not wait.
void write_reply(int fd, std::string_view bytes) { (void)write_all(fd, bytes, WriteTo::kSocket); }

struct OpenConnection {
  UniqueFd fd;
  Clock::time_point deadline;
  std::unique_ptr<RequestReader> reader = std::make_unique<RequestReader>();
};

// The wait after accept failures that do not pass by themselves.
class AcceptBackoff {
 public:
  bool waiting(Clock::time_point now) const { return now < until_; }
  Clock::time_point until() const { return until_; }
  void failed(Clock::time_point now) {
    step_ = step_.count() == 0 ? kAcceptBackoffFirst : std::min(step_ * 2, kAcceptBackoffLast);
    until_ = now + step_;
  }
  void succeeded() { step_ = {}; }

 private:
  std::chrono::milliseconds step_{};
  Clock::time_point until_{};
};

constexpr int kAcceptBatch = 64;

int poll_timeout(Clock::time_point now, std::optional<Clock::time_point> wake) {
  if (!wake) return -1;
  if (*wake <= now) return 0;
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(*wake - now).count());
}

class Listener {
 public:
  explicit Listener(ListenerState& state) : state_(state) {}

  // Runs until a connection ends the listener; answers that connection's outcome.
  ServeOutcome run() {
    (void)set_nonblocking(state_.socket.get());
    for (;;) {
      const Clock::time_point now = Clock::now();
      // Oldest first, since deadlines follow the order of accepting.
      while (!open_.empty() && open_.front().deadline <= now) open_.pop_front();

      const bool accepting = !backoff_.waiting(now);
      std::vector<pollfd> polled;
      polled.reserve(open_.size() + 1);
      for (const OpenConnection& connection : open_) polled.push_back({connection.fd.get(), POLLIN, 0});
      if (accepting) polled.push_back({state_.socket.get(), POLLIN, 0});

      std::optional<Clock::time_point> wake;
      if (!open_.empty()) wake = open_.front().deadline;
      if (!accepting) wake = wake ? std::min(*wake, backoff_.until()) : backoff_.until();
      const int ready = ::poll(polled.data(), polled.size(), poll_timeout(now, wake));
      if (ready <= 0) continue;  // timed out, or interrupted: look at the clock again

      // Read first, so that connections accepted now are read from the next round.
      std::size_t index = 0;
      for (auto it = open_.begin(); it != open_.end(); ++index) {
        if ((polled[index].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
          ++it;
          continue;
        }
        if (!read_more(*it)) {
          ++it;
          continue;
        }
        ServeOutcome served = serve_loopback_request(std::move(it->fd), it->reader->buffer(),
                                                     state_.response, state_.port);
        it = open_.erase(it);
        if (served.outcome != LoopbackOutcome::kKeepListening) return served;
      }
      if (accepting && (polled.back().revents & POLLIN) != 0) accept_waiting();
    }
  }

  void close_all() { open_.clear(); }

 private:
  // Receives what has come in; true once the connection can be answered.
  static bool read_more(OpenConnection& connection) {
    const Result<std::optional<std::size_t>> got =
        recv_waiting(connection.fd.get(), connection.reader->free_space());
    if (!got) return true;           // a failed read ends the head as it stands
    if (!*got) return false;         // nothing after all
    if (**got == 0) return true;     // the peer has sent all it will
    return connection.reader->take(**got);
  }

  // A bounded batch, so that a flood of connections cannot keep the loop from
  // reading the ones it has.
  void accept_waiting() {
    for (int batch = 0; batch < kAcceptBatch; ++batch) {
      Accepted accepted = accept_nonblocking(state_.socket.get());
      if (accepted.error == EAGAIN || accepted.error == EWOULDBLOCK) return;
      if (accepted.error == ECONNABORTED) continue;
      if (accepted.error != 0) {
        backoff_.failed(Clock::now());
        return;
      }
      backoff_.succeeded();
      if (open_.size() == kMaxOpenConnections) open_.pop_front();
      open_.push_back({std::move(accepted.fd), Clock::now() + state_.head_time_limit});
    }
  }

  ListenerState& state_;
  std::deque<OpenConnection> open_;
  AcceptBackoff backoff_;
};

}  // namespace

ServeOutcome serve_loopback_request(UniqueFd connection, std::string_view buffer,
                                    std::string_view response, std::uint16_t port) {
  LoopbackDecision decision = decide_loopback_request(buffer, response, port);
  if (decision.reply) write_reply(connection.get(), *decision.reply);
  ServeOutcome served{decision.outcome, std::move(decision.address), UniqueFd()};
  if (decision.outcome == LoopbackOutcome::kStop) {
    served.stopping = std::move(connection);
  } else {
    connection.reset();
  }
  return served;
}

void oauth_listener_loop(ListenerState& state) {
  Listener listener(state);
  ServeOutcome served = listener.run();
  listener.close_all();
  if (!served.address.empty() && state.emit) {
    try {
      state.emit(kRedirectUriEvent, nlohmann::json(served.address));
    } catch (...) {
      // A failed emission is ignored; the listener ends all the same.
    }
  }
  state.socket.reset();
  served.stopping.reset();
}

void listener_thread_main(ListenerState state) { oauth_listener_loop(state); }

}  // namespace appshell::shell
