// The loopback listener on the real port 127.0.0.1:8042.
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include "shell/loopback/oauth_cancel.h"
#include "shell/loopback/listening_socket.h"
#include "shell/loopback/success_page.h"
#include "tests/shell/loopback/loopback_test_client.h"

namespace appshell::shell {
namespace {

using namespace appshell::shell::testing;

// Builds the exact bytes the listener is expected to write: a status line, a single Content-Length
// field and the success page with the callback script bound to the given host and kLoopbackPort.
// Any other header in the listener's reply would make the whole-string comparisons fail.
std::string page_reply(std::string_view host) {
  const std::string body = page_with_callback(success_page(), host, kLoopbackPort);
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The bytes these tests send as the stop signal. It is held as a std::string so that substr can
// split it across two writes.
const std::string kStop = "\x20\x40\x14\x43";

// Each test starts only once connecting to the port is refused. A listener left behind by an
// earlier test, or by another process, then fails the set-up instead of answering the requests.
class LoopbackListener : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(wait_until_refused(kLoopbackPort)) << "port 8042 is busy"; }

  // Leaves no listener behind for the next test.
  void TearDown() override {
    (void)oauth_cancel(kLoopbackPort);
    // The cancel result is ignored because many tests have already ended the listener, and
    // cancelling then fails with a refusal. The wait for refusal is what leaves the port free for
    // the next test.
    EXPECT_TRUE(wait_until_refused(kLoopbackPort));
  }

  // Starts the listener with an emitter that writes into log_, and requires it to report the fixed
  // port rather than any free one.
  void start() {
    const Result<std::uint16_t> port = start_default_listener(EventLog::emitter(log_));
    ASSERT_TRUE(port.ok()) << port.error();
    ASSERT_EQ(*port, kLoopbackPort);
  }

  // Held by shared_ptr because the emitter captures a copy of the pointer. The log therefore stays
  // alive for as long as the listener keeps its emitter.
  std::shared_ptr<EventLog> log_ = std::make_shared<EventLog>();
};

// Opens the socket directly, without start(), so the bound address and the socket options can be
// read back from the descriptor.
TEST_F(LoopbackListener, BindsTheIpv4LoopbackAddressOnly) {
  Result<BoundListener> bound = open_listening_socket(default_listener_config());
  ASSERT_TRUE(bound.ok()) << bound.error();
  EXPECT_EQ(bound->port, 8042);

  sockaddr_in address{};
  socklen_t length = sizeof address;
  ASSERT_EQ(::getsockname(bound->socket.get(), reinterpret_cast<sockaddr*>(&address), &length), 0);
  EXPECT_EQ(address.sin_family, AF_INET);
  EXPECT_EQ(ntohl(address.sin_addr.s_addr), INADDR_LOOPBACK);
  // Close-on-exec keeps the listening socket out of any process started by exec.
  EXPECT_TRUE(::fcntl(bound->socket.get(), F_GETFD) & FD_CLOEXEC);
  int reuse = 0;
  socklen_t reuse_length = sizeof reuse;
  ASSERT_EQ(::getsockopt(bound->socket.get(), SOL_SOCKET, SO_REUSEADDR, &reuse, &reuse_length), 0);
  // SO_REUSEADDR set to 1 is what lets the listener bind again while old connections are in
  // TIME_WAIT, as RebindsAtOnceWhileOldConnectionsAreInTimeWait checks.
  EXPECT_EQ(reuse, 1);

  // Connecting to ::1 on the same port has to fail, showing the listener is reachable only through
  // the IPv4 loopback address.
  UniqueFd v6(::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in6 v6_address{};
  v6_address.sin6_family = AF_INET6;
  v6_address.sin6_port = htons(8042);
  v6_address.sin6_addr = in6addr_loopback;
  EXPECT_NE(::connect(v6.get(), reinterpret_cast<const sockaddr*>(&v6_address), sizeof v6_address),
            0);
}

TEST_F(LoopbackListener, ServesThePageAndKeepsListening) {
  start();
  const struct {
    const char* request;
    std::string reply;
  } cases[] = {
      {"GET /?code=c&state=s HTTP/1.1\r\nHost: localhost:8042\r\n\r\n", page_reply("localhost")},
      {"GET /?code=c&state=s HTTP/1.1\r\nHost: 127.0.0.1:8042\r\n\r\n", page_reply("127.0.0.1")},
      {"GET /favicon.ico HTTP/1.1\r\nHost: localhost:8042\r\n\r\n", page_reply("localhost")},
      {"GET / HTTP/1.1\r\n\r\n", page_reply("127.0.0.1")},
      {"GET /cb HTTP/1.1\r\nHost: localhost:8042\r\n\r\n", page_reply("localhost")},
      {"GET /cb HTTP/1.1\r\nfull-url: http://localhost:8042/\r\n\r\n", page_reply("127.0.0.1")},
      {"GET /exit/ HTTP/1.1\r\n\r\n", page_reply("127.0.0.1")},
      {"GET /exit?x HTTP/1.1\r\n\r\n", page_reply("127.0.0.1")},
      {"GET / HTTP/1.1\r\n\r\n\x20\x40\x14\x43", page_reply("127.0.0.1")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(round_trip(kLoopbackPort, c.request), c.reply) << c.request;
  }
  // Offset 17 is just past the 17-byte "HTTP/1.1 200 OK\r\n". 472 is the 378-byte page plus the
  // 94-byte script.
  EXPECT_EQ(page_reply("localhost").find("Content-Length: 472\r\n\r\n"), 17u);
  // None of these requests carries a Full-Url capture, so no event may be emitted.
  EXPECT_TRUE(log_->events().empty());
}

// Each bad connection is closed with no bytes written. A plain request that follows still gets the
// page, so the listener survives every one of them.
TEST_F(LoopbackListener, ClosesBadConnectionsWithoutReplyAndGoesOn) {
  start();
  std::string fields;
  // 33 fields, one more than the 32 the parser accepts.
  for (int i = 0; i < 33; ++i) fields += "X-" + std::to_string(i) + ": v\r\n";
  const struct {
    const char* name;
    std::string request;
    std::string after_close;  // sent once the listener has closed the connection
  } cases[] = {
      {"empty connection", "", ""},
      {"incomplete head", "GET /?code=c HTTP/1.1\r\nHost: localhost:8042\r\n", ""},
      {"33 fields", "GET / HTTP/1.1\r\n" + fields + "\r\n", ""},
      {"malformed", "GET  / HTTP/1.1\r\n\r\n", ""},
      {"stop signal split over two writes", kStop.substr(0, 2), kStop.substr(2)},
  };
  for (const auto& c : cases) {
    Connection connection = connect_loopback(kLoopbackPort);
    ASSERT_EQ(connection.error, 0);
    send_all(connection.fd.get(), c.request);
    // With nothing sent, shutting down the write side gives the listener end-of-stream, so it can
    // close instead of waiting for bytes.
    if (c.request.empty()) ::shutdown(connection.fd.get(), SHUT_WR);
    // read_to_end gives "" only when the listener closed the connection; a timeout gives nullopt,
    // which fails this check.
    EXPECT_EQ(read_to_end(connection.fd.get()), "") << c.name;
    // The rest of the split stop signal arrives after the close and is never joined to the first
    // two bytes. The round trip below shows those two bytes alone did not stop the listener.
    send_all(connection.fd.get(), c.after_close);
    EXPECT_EQ(round_trip(kLoopbackPort, "GET / HTTP/1.1\r\n\r\n"), page_reply("127.0.0.1"))
        << "after " << c.name;
  }
  EXPECT_TRUE(log_->events().empty());
}

// A callback longer than the buffer is decided on the buffer's bytes alone,
// whoever else is connected.
TEST_F(LoopbackListener, CaptureCutAtTheBufferEndIsServedThePage) {
  // The holder connects first and stays idle while the callback connection sends more than
  // kLoopbackBufferSize bytes. The buffer therefore ends inside the Full-Url value, and the cut
  // field does not count as a capture.
  start();
  Connection holder = connect_loopback(kLoopbackPort);
  ASSERT_EQ(holder.error, 0);
  Connection callback = connect_loopback(kLoopbackPort);
  ASSERT_EQ(callback.error, 0);
  std::string request = "GET /cb HTTP/1.1\r\nHost: localhost:8042\r\nFull-Url: http://localhost/?";
  request += std::string(kLoopbackBufferSize, 'a') + "\r\n\r\n";
  send_all(callback.fd.get(), request);
  // The whole request must already be queued at the listener's side before the holder is closed,
  // so nothing the listener reads later can depend on timing.
  ASSERT_TRUE(wait_until_sent(callback.fd.get()));
  holder.fd.reset();

  EXPECT_EQ(read_to_end(callback.fd.get()), page_reply("localhost"));
  EXPECT_TRUE(log_->events().empty());
}

// event is the expected payload of the single redirect_uri event, or nullopt when the listener
// must end without emitting anything.
struct EndCase {
  const char* name;
  std::string request;
  std::optional<std::string> event;
};
void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class LoopbackListenerEnd : public LoopbackListener,
                            public ::testing::WithParamInterface<EndCase> {};

// Each case ends the listener: its connection gets no reply, and the port is refused afterwards.
TEST_P(LoopbackListenerEnd, EndsWithoutReplyThenRefusesConnections) {
  const EndCase& c = GetParam();
  start();
  EXPECT_EQ(round_trip(kLoopbackPort, c.request), "");
  // The event reaches the test only through log_, so the test waits up to three seconds for it
  // before checking that the port is closed.
  if (c.event) {
    ASSERT_TRUE(log_->wait_for(1));
  }
  ASSERT_TRUE(wait_until_refused(kLoopbackPort));

  const std::vector<EventLog::Event> events = log_->events();
  if (c.event) {
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "redirect_uri");
    EXPECT_EQ(events[0].payload, nlohmann::json(*c.event));
  } else {
    EXPECT_TRUE(events.empty());
  }
}

// The fragment stays part of the captured address. An empty Full-Url ends the listener without an
// event, and bytes sent after the stop signal do not keep it alive.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoopbackListenerEnd,
    ::testing::Values(
        EndCase{"capture",
                "GET /cb HTTP/1.1\r\nHost: localhost:8042\r\n"
                "Full-Url: http://localhost:8042/?code=c&state=s\r\n\r\n",
                "http://localhost:8042/?code=c&state=s"},
        EndCase{"capture_with_fragment",
                "GET /cb HTTP/1.1\r\nHost: 127.0.0.1:8042\r\n"
                "Full-Url: http://localhost:8042/?code=c&state=s#x\r\n\r\n",
                "http://localhost:8042/?code=c&state=s#x"},
        EndCase{"empty_full_url", "GET /cb HTTP/1.1\r\nHost: localhost:8042\r\nFull-Url: \r\n\r\n",
                std::nullopt},
        EndCase{"exit", "GET /exit HTTP/1.1\r\nHost: localhost:8042\r\n\r\n", std::nullopt},
        EndCase{"stop_signal", kStop, std::nullopt},
        EndCase{"stop_signal_then_data", kStop + "GET / HTTP/1.1\r\n\r\n", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A cancel ends the listener the same way an exit does, with nothing emitted.
TEST_F(LoopbackListener, CancelStopsTheListenerWithoutEvent) {
  start();
  const Result<void> cancelled = oauth_cancel(kLoopbackPort);
  ASSERT_TRUE(cancelled.ok()) << cancelled.error();
  EXPECT_TRUE(wait_until_refused(kLoopbackPort));
  EXPECT_TRUE(log_->events().empty());
}

// With no listener on the port, the cancel has to report the connection error text with its OS
// error number.
TEST_F(LoopbackListener, CancelWithoutListenerIsRefused) {
  const Result<void> cancelled = oauth_cancel(kLoopbackPort);
  ASSERT_FALSE(cancelled.ok());
  EXPECT_EQ(cancelled.error(), "Connection refused (os error 111)");
}

// A second start on the port fails with the address-in-use text, and the first listener keeps
// serving.
TEST_F(LoopbackListener, SecondStartFindsThePortInUseAndTheFirstGoesOn) {
  start();
  const Result<std::uint16_t> second = start_default_listener(EventLog::emitter(log_));
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.error(), "Address already in use (os error 98)");
  EXPECT_EQ(round_trip(kLoopbackPort, "GET / HTTP/1.1\r\n\r\n"), page_reply("127.0.0.1"));
}

// One served request plus a cancel leave sockets in TIME_WAIT on the port. The second start must
// still bind at once, which depends on SO_REUSEADDR.
TEST_F(LoopbackListener, RebindsAtOnceWhileOldConnectionsAreInTimeWait) {
  start();
  ASSERT_EQ(round_trip(kLoopbackPort, "GET / HTTP/1.1\r\n\r\n"), page_reply("127.0.0.1"));
  ASSERT_TRUE(oauth_cancel(kLoopbackPort).ok());
  ASSERT_TRUE(wait_until_refused(kLoopbackPort));
  // Requires at least one TIME_WAIT socket, so that the rebind below really happens under that
  // condition.
  ASSERT_GT(time_wait_count(kLoopbackPort), 0);

  start();
  EXPECT_EQ(round_trip(kLoopbackPort, "GET / HTTP/1.1\r\n\r\n"), page_reply("127.0.0.1"));
}

}  // namespace
}  // namespace appshell::shell
