// The listener's socket work on socket pairs and ephemeral ports, so these
// tests may run alongside the ones that hold 127.0.0.1:8042.
#include "shell/loopback/listener_thread.h"

#include <sys/socket.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "shell/loopback/oauth_cancel.h"
#include "shell/loopback/listening_socket.h"
#include "shell/loopback/success_page.h"
#include "tests/shell/loopback/loopback_test_client.h"

namespace appshell::shell {
namespace {

using namespace appshell::shell::testing;

struct Pair {
  UniqueFd listener_side, client_side;
};

Pair socket_pair() {
  int fds[2];
  EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
  return {UniqueFd(fds[0]), UniqueFd(fds[1])};
}

ListenerConfig ephemeral_config() { return {{0}, std::string(success_page())}; }

TEST(ServeLoopbackRequest, RepliesAndClosesTheConnection) {
  Pair pair = socket_pair();
  send_all(pair.client_side.get(), "GET / HTTP/1.1\r\nHost: localhost\r\n\r\n");
  const ServeOutcome served =
      serve_loopback_request(std::move(pair.listener_side), success_page(), 8042);
  EXPECT_EQ(served.outcome, LoopbackOutcome::kKeepListening);
  const std::optional<std::string> reply = read_to_end(pair.client_side.get());
  ASSERT_TRUE(reply.has_value()) << "connection left open";
  EXPECT_TRUE(reply->starts_with("HTTP/1.1 200 OK\r\nContent-Length: 472\r\n\r\n<html>"));
}

// The browser may leave before the page is written; that must neither raise
// SIGPIPE nor change the outcome.
TEST(ServeLoopbackRequest, ReplyToAClosedPeerIsDropped) {
  Pair pair = socket_pair();
  send_all(pair.client_side.get(), "GET / HTTP/1.1\r\n\r\n");
  pair.client_side.reset();
  const ServeOutcome served =
      serve_loopback_request(std::move(pair.listener_side), success_page(), 8042);
  EXPECT_EQ(served.outcome, LoopbackOutcome::kKeepListening);
}

TEST(ServeLoopbackRequest, FailedReadIsAnEmptyConnection) {
  Pair pair = socket_pair();
  ::shutdown(pair.listener_side.get(), SHUT_RD);
  ::shutdown(pair.client_side.get(), SHUT_WR);
  const ServeOutcome served =
      serve_loopback_request(std::move(pair.listener_side), success_page(), 8042);
  EXPECT_EQ(served.outcome, LoopbackOutcome::kKeepListening);
  EXPECT_EQ(read_to_end(pair.client_side.get()), "");
}

TEST(StartListener, ReportsThePortItBound) {
  auto log = std::make_shared<EventLog>();
  const Result<std::uint16_t> port = start_listener(ephemeral_config(), EventLog::emitter(log));
  ASSERT_TRUE(port.ok()) << port.error();
  EXPECT_NE(*port, 0);
  const std::optional<std::string> reply = round_trip(*port, "GET / HTTP/1.1\r\n\r\n");
  ASSERT_TRUE(reply.has_value());
  EXPECT_NE(reply->find("http://127.0.0.1:" + std::to_string(*port) + "/cb"), std::string::npos);
  ASSERT_TRUE(oauth_cancel(*port).ok());
  EXPECT_TRUE(wait_until_refused(*port));
}

TEST(OpenListeningSocket, TriesPortsInOrderAndReportsTheLastFailure) {
  Result<BoundListener> first = open_listening_socket(ephemeral_config());
  Result<BoundListener> second = open_listening_socket(ephemeral_config());
  ASSERT_TRUE(first.ok() && second.ok());

  Result<BoundListener> fallback =
      open_listening_socket({{first->port, 0}, std::string(success_page())});
  ASSERT_TRUE(fallback.ok()) << fallback.error();
  EXPECT_NE(fallback->port, first->port);

  Result<BoundListener> none =
      open_listening_socket({{first->port, second->port}, std::string(success_page())});
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error(), "Address already in use (os error 98)");
}

TEST(OauthListenerLoop, EmitsAfterTheCaptureIsClosedAndBeforeTheSocketIs) {
  Result<BoundListener> bound = open_listening_socket(ephemeral_config());
  ASSERT_TRUE(bound.ok()) << bound.error();
  const std::uint16_t port = bound->port;

  Connection capture = connect_loopback(port);
  ASSERT_EQ(capture.error, 0);
  std::atomic<bool> capture_closed{false}, still_listening{false};
  int emitted = 0;
  ListenerState state{std::move(bound->socket), port, std::string(success_page()),
                      [&](std::string_view name, const nlohmann::json& payload) {
                        ++emitted;
                        EXPECT_EQ(name, "redirect_uri");
                        EXPECT_EQ(payload, "http://x/?code=c");
                        char byte;
                        capture_closed = ::recv(capture.fd.get(), &byte, 1, MSG_DONTWAIT) == 0;
                        still_listening = connect_loopback(port).error == 0;
                      }};
  send_all(capture.fd.get(), "GET /cb HTTP/1.1\r\nFull-Url: http://x/?code=c\r\n\r\n");
  std::thread listener([&] { oauth_listener_loop(state); });
  listener.join();

  EXPECT_EQ(emitted, 1);
  EXPECT_TRUE(capture_closed);
  EXPECT_TRUE(still_listening);
  EXPECT_FALSE(state.socket.valid());
  EXPECT_EQ(connect_loopback(port).error, ECONNREFUSED);
}

TEST(OauthListenerLoop, FailingEmissionStillEndsTheListener) {
  const Result<std::uint16_t> port = start_listener(
      ephemeral_config(), [](std::string_view, const nlohmann::json&) { throw std::runtime_error("gone"); });
  ASSERT_TRUE(port.ok()) << port.error();
  EXPECT_EQ(round_trip(*port, "GET /cb HTTP/1.1\r\nFull-Url: u\r\n\r\n"), "");
  EXPECT_TRUE(wait_until_refused(*port));
}

TEST(CancelPortArgument, AcceptsOnlySixteenBitIntegers) {
  const struct {
    const char* arguments;
    std::optional<std::uint16_t> port;
  } cases[] = {
      {R"({"port":8042})", 8042},
      {R"({"port":0})", 0},
      {R"({"port":65535})", 65535},
      {R"({"port":8042,"other":true})", 8042},
      {R"({"port":65536})", std::nullopt},
      {R"({"port":-1})", std::nullopt},
      {R"({"port":"8042"})", std::nullopt},
      {R"({"port":8042.5})", std::nullopt},
      {R"({"port":null})", std::nullopt},
      {R"({})", std::nullopt},
      {R"([8042])", std::nullopt},
  };
  for (const auto& c : cases) {
    const Result<std::uint16_t> port = cancel_port_argument(nlohmann::json::parse(c.arguments));
    if (c.port) {
      ASSERT_TRUE(port.ok()) << c.arguments << ": " << port.error();
      EXPECT_EQ(*port, *c.port);
    } else {
      ASSERT_FALSE(port.ok()) << c.arguments;
      EXPECT_NE(port.error().find("port"), std::string::npos) << port.error();
    }
  }
  EXPECT_EQ(*cancel_port_argument(nlohmann::json{{"port", static_cast<int>(8042)}}), 8042);
}

}  // namespace
}  // namespace appshell::shell
