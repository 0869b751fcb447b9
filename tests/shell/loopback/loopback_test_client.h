#pragma once
// Small blocking socket client for the loopback listener tests.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <linux/sockios.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/loopback/listener_thread.h"
#include "base/system/unique_fd.h"

namespace appshell::shell::testing {

using namespace std::chrono_literals;

// Connects to 127.0.0.1:port; on failure answers the errno.
struct Connection {
  UniqueFd fd;
  int error = 0;
};

inline Connection connect_loopback(std::uint16_t port) {
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return {UniqueFd(), errno};
  }
  return {std::move(fd), 0};
}

inline void send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

// Reads until the peer closes; nullopt if it has not closed within `limit`.
inline std::optional<std::string> read_to_end(int fd, std::chrono::milliseconds limit = 5s) {
  std::string data;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd waiting{fd, POLLIN, 0};
    if (::poll(&waiting, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[4096];
    const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
    if (got < 0 && errno == ECONNRESET) return data;
    if (got <= 0) return data;
    data.append(chunk, static_cast<std::size_t>(got));
  }
}

// Sends `request` on a new connection and answers everything the listener
// wrote before it closed the connection.
inline std::optional<std::string> round_trip(std::uint16_t port, std::string_view request) {
  Connection connection = connect_loopback(port);
  if (connection.error != 0) return std::nullopt;
  send_all(connection.fd.get(), request);
  return read_to_end(connection.fd.get());
}

// Waits until all bytes written on `fd` have been taken by the peer's kernel.
inline bool wait_until_sent(int fd, std::chrono::milliseconds limit = 2s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    int unsent = 0;
    if (::ioctl(fd, SIOCOUTQ, &unsent) == 0 && unsent == 0) return true;
    std::this_thread::sleep_for(1ms);
  }
  return false;
}

// True once connecting to the port is refused, i.e. no listener holds it.
inline bool wait_until_refused(std::uint16_t port, std::chrono::milliseconds limit = 3s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (connect_loopback(port).error == ECONNREFUSED) return true;
    std::this_thread::sleep_for(1ms);
  }
  return false;
}

// The rows of /proc/net/tcp for sockets bound to 127.0.0.1:port: their state
// (hexadecimal, 06 TIME_WAIT, 0A LISTEN) and their "tx_queue:rx_queue" field.
struct TcpRow {
  std::string state, queues;
};
inline std::vector<TcpRow> tcp_rows(std::uint16_t port) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);
  char local[32];
  std::snprintf(local, sizeof local, "0100007F:%04X", port);
  std::vector<TcpRow> rows;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local_address, remote_address;
    TcpRow row;
    fields >> slot >> local_address >> remote_address >> row.state >> row.queues;
    if (local_address == local) rows.push_back(row);
  }
  return rows;
}

// Counts sockets of 127.0.0.1:port in TIME_WAIT.
inline int time_wait_count(std::uint16_t port) {
  int count = 0;
  for (const TcpRow& row : tcp_rows(port)) count += row.state == "06";
  return count;
}

// Connections waiting in the accept queue of the listening socket at 127.0.0.1:port
// (for a listening socket the table's rx_queue is that queue's length).
inline int accept_queue_length(std::uint16_t port) {
  for (const TcpRow& row : tcp_rows(port)) {
    if (row.state == "0A") return std::stoi(row.queues.substr(row.queues.find(':') + 1), nullptr, 16);
  }
  return -1;
}

// Waits until the listener has taken every connection waiting for it, so that
// connecting many in a row never overflows its queue.
inline bool wait_until_accepted(std::uint16_t port, std::chrono::milliseconds limit = 2s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (accept_queue_length(port) == 0) return true;
    std::this_thread::sleep_for(1ms);
  }
  return false;
}

// Collects the events a listener sends; shared with the detached listener thread.
class EventLog {
 public:
  struct Event {
    std::string name;
    nlohmann::json payload;
  };

  static EmitFn emitter(const std::shared_ptr<EventLog>& log) {
    return [log](std::string_view name, const nlohmann::json& payload) {
      std::lock_guard lock(log->mutex_);
      log->events_.push_back({std::string(name), payload});
      log->changed_.notify_all();
    };
  }

  bool wait_for(std::size_t count, std::chrono::milliseconds limit = 3s) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return events_.size() >= count; });
  }

  std::vector<Event> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Event> events_;
};

}  // namespace appshell::shell::testing
