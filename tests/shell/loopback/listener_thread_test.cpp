// The listener's socket work on socket pairs and ephemeral ports, so these
// tests may run alongside the ones that hold 127.0.0.1:8042.
#include "shell/loopback/listener_thread.h"

#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "base/system/syscalls.h"
#include "shell/loopback/oauth_cancel.h"
#include "shell/loopback/listening_socket.h"
#include "shell/loopback/success_page.h"
#include "tests/shell/loopback/loopback_test_client.h"

namespace appshell::shell {
namespace {

using namespace appshell::shell::testing;

// Two connected Unix stream sockets: one is handed to serve_loopback_request, and the other is
// read the way a browser would.
struct Pair {
  UniqueFd listener_side, client_side;
};

Pair socket_pair() {
  int fds[2];
  EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
  return {UniqueFd(fds[0]), UniqueFd(fds[1])};
}

// The port list {0} binds an ephemeral port, so these tests never contend for 8042.
ListenerConfig ephemeral_config() { return {{0}, std::string(success_page())}; }

// A request on the root path carrying a code and state, with the Host header a browser sends for
// localhost.
std::string redirect_request(std::uint16_t port) {
  return "GET /?code=c&state=s HTTP/1.1\r\nHost: localhost:" + std::to_string(port) + "\r\n\r\n";
}

// A /cb request whose Full-Url header carries the address the listener emits; host lets a test
// vary the Host header.
std::string callback_request(std::uint16_t port, std::string_view host, std::string_view address) {
  return "GET /cb HTTP/1.1\r\nHost: " + std::string(host) + ":" + std::to_string(port) +
         "\r\nFull-Url: " + std::string(address) + "\r\n\r\n";
}

// The exact reply expected for a served page: the success page with its callback filled in for
// host and port, framed by a Content-Length that matches the body.
std::string page_for(std::uint16_t port, std::string_view host) {
  const std::string body = page_with_callback(success_page(), host, port);
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Sends `request` and reads the answer within the time the task allows a sign-in.
std::optional<std::string> prompt_round_trip(std::uint16_t port, std::string_view request) {
  // Gives nullopt when connect fails. It reads one second past kHeadTimeLimit, so a reply sent at
  // the limit still arrives.
  Connection connection = connect_loopback(port);
  if (connection.error != 0) return std::nullopt;
  send_all(connection.fd.get(), request);
  return read_to_end(connection.fd.get(), kHeadTimeLimit + 1s);
}

// A connection counts as open only when recv would block; received data, an EOF, or any error
// other than EAGAIN counts as closed.
bool still_open(int fd) {
  char byte;
  return ::recv(fd, &byte, 1, MSG_DONTWAIT) < 0 && errno == EAGAIN;
}


// serve_loopback_request takes the whole receive buffer, so what was received is padded with zeros
// up to kLoopbackBufferSize. For example, "" yields a buffer of nothing but zeros.
std::string zero_filled(std::string_view received) {
  std::string buffer(kLoopbackBufferSize, '\0');
  buffer.replace(0, received.size(), received);
  return buffer;
}

// A plain page request keeps the listener going, and read_to_end returning a value shows that the
// listener's side was closed after the reply.
TEST(ServeLoopbackRequest, RepliesAndClosesTheConnection) {
  Pair pair = socket_pair();
  const ServeOutcome served =
      serve_loopback_request(std::move(pair.listener_side),
                             zero_filled("GET / HTTP/1.1\r\nHost: localhost\r\n\r\n"), success_page(), 8042);
  EXPECT_EQ(served.outcome, LoopbackOutcome::kKeepListening);
  const std::optional<std::string> reply = read_to_end(pair.client_side.get());
  ASSERT_TRUE(reply.has_value()) << "connection left open";
  EXPECT_TRUE(reply->starts_with("HTTP/1.1 200 OK\r\nContent-Length: 472\r\n\r\n<html>"));
}

// The browser may leave before the page is written; that must neither raise
// SIGPIPE nor change the outcome.
TEST(ServeLoopbackRequest, ReplyToAClosedPeerIsDropped) {
  // Closing the client first makes the reply's write hit a peer that has gone.
  Pair pair = socket_pair();
  pair.client_side.reset();
  const ServeOutcome served = serve_loopback_request(
      std::move(pair.listener_side), zero_filled("GET / HTTP/1.1\r\n\r\n"), success_page(), 8042);
  EXPECT_EQ(served.outcome, LoopbackOutcome::kKeepListening);
}

// What a failed or empty read leaves: nothing but the zero fill.
TEST(ServeLoopbackRequest, NothingReadIsClosedWithoutReply) {
  // With no reply the peer reads EOF at once, which gives an empty string, not nullopt.
  Pair pair = socket_pair();
  const ServeOutcome served =
      serve_loopback_request(std::move(pair.listener_side), zero_filled(""), success_page(), 8042);
  EXPECT_EQ(served.outcome, LoopbackOutcome::kKeepListening);
  EXPECT_EQ(read_to_end(pair.client_side.get()), "");
}

// The stopping connection comes back open: the listener closes it last.
TEST(ServeLoopbackRequest, HandsBackTheStoppingConnection) {
  // These bytes make serve_loopback_request report kStop. The connection comes back valid and
  // unanswered, so the 50 ms read sees it still open until the test closes it.
  Pair pair = socket_pair();
  ServeOutcome served = serve_loopback_request(
      std::move(pair.listener_side), zero_filled("\x20\x40\x14\x43"), success_page(), 8042);
  EXPECT_EQ(served.outcome, LoopbackOutcome::kStop);
  ASSERT_TRUE(served.stopping.valid());
  EXPECT_EQ(read_to_end(pair.client_side.get(), 50ms), std::nullopt);
  served.stopping.reset();
  EXPECT_EQ(read_to_end(pair.client_side.get()), "");
}

// With port 0 the reported port is the kernel's choice, and the served page names that port in its
// callback address.
TEST(StartListener, ReportsThePortItBound) {
  auto log = std::make_shared<EventLog>();
  const Result<std::uint16_t> port = start_listener(ephemeral_config(), EventLog::emitter(log));
  ASSERT_TRUE(port.ok()) << port.error();
  EXPECT_NE(*port, 0);
  const std::optional<std::string> reply = round_trip(*port, "GET / HTTP/1.1\r\n\r\n");
  ASSERT_TRUE(reply.has_value());
  EXPECT_NE(reply->find("http://127.0.0.1:" + std::to_string(*port) + "/cb"), std::string::npos);
  // Stops the listener and waits until connects are refused, freeing the ephemeral port.
  ASSERT_TRUE(oauth_cancel(*port).ok());
  EXPECT_TRUE(wait_until_refused(*port));
}

// first and second keep two ports bound. A list starting with first's busy port falls through to
// 0, and a list of only busy ports fails with the last bind error.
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

// Runs oauth_listener_loop on a bound socket instead of going through start_listener, so the
// emitter can check the order. When the emitter runs, the capture connection already reads EOF but
// the port still accepts; once the loop returns, the socket is closed and connects are refused.
TEST(OauthListenerLoop, EmitsAfterTheCaptureIsClosedAndBeforeTheSocketIs) {
  Result<BoundListener> bound = open_listening_socket(ephemeral_config());
  ASSERT_TRUE(bound.ok()) << bound.error();
  const std::uint16_t port = bound->port;

  Connection capture = connect_loopback(port);
  ASSERT_EQ(capture.error, 0);
  std::atomic<bool> capture_closed{false}, still_listening{false};
  // Only the listener thread touches emitted, and the test reads it after join, so it needs no
  // atomic.
  int emitted = 0;
  ListenerState state{std::move(bound->socket), port, std::string(success_page()),
                      [&](std::string_view name, const nlohmann::json& payload) {
                        ++emitted;
                        EXPECT_EQ(name, "redirect_uri");
                        EXPECT_EQ(payload, "http://x/?code=c");
                        char byte;
                        // recv returning 0 means the listener has already closed the capture
                        // connection.
                        capture_closed = ::recv(capture.fd.get(), &byte, 1, MSG_DONTWAIT) == 0;
                        still_listening = connect_loopback(port).error == 0;
                      }};
  // The request is queued before the loop starts, so the loop's first accept finds it waiting, and
  // the loop returns on its own after emitting.
  send_all(capture.fd.get(), callback_request(port, "127.0.0.1", "http://x/?code=c"));
  std::thread listener([&] { oauth_listener_loop(state); });
  listener.join();

  EXPECT_EQ(emitted, 1);
  EXPECT_TRUE(capture_closed);
  EXPECT_TRUE(still_listening);
  EXPECT_FALSE(state.socket.valid());
  EXPECT_EQ(connect_loopback(port).error, ECONNREFUSED);
}

// The emitter throws; the capture still gets no reply and the listener still shuts down.
TEST(OauthListenerLoop, FailingEmissionStillEndsTheListener) {
  const Result<std::uint16_t> port = start_listener(
      ephemeral_config(), [](std::string_view, const nlohmann::json&) { throw std::runtime_error("gone"); });
  ASSERT_TRUE(port.ok()) << port.error();
  EXPECT_EQ(round_trip(*port, callback_request(*port, "localhost", "u")), "");
  EXPECT_TRUE(wait_until_refused(*port));
}

// ---- Many connections at once ----

struct SlowCase {
  const char* name;
  // How many slow connections are opened before the sign-in request.
  std::size_t connections;
  std::string sent;  // by each slow connection, which then sends nothing more
};
// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const SlowCase& c, std::ostream* out) { *out << c.name; }

class SlowClients : public ::testing::TestWithParam<SlowCase> {};

// Each slow connection is still open when the sign-in has been served: it was
// read beside them, not after them.
TEST_P(SlowClients, DoNotHoldUpASignIn) {
  const SlowCase& c = GetParam();
  auto log = std::make_shared<EventLog>();
  const Result<std::uint16_t> port = start_listener(ephemeral_config(), EventLog::emitter(log));
  ASSERT_TRUE(port.ok()) << port.error();
  std::vector<Connection> slow;
  for (std::size_t i = 0; i < c.connections; ++i) {
    slow.push_back(connect_loopback(*port));
    ASSERT_EQ(slow.back().error, 0) << i;
    send_all(slow.back().fd.get(), c.sent);
    // i % 64 == 63 holds at i = 63, 127, 191, and so on; at each of these the test waits on
    // wait_until_accepted before opening more.
    if (i % 64 == 63) ASSERT_TRUE(wait_until_accepted(*port));
  }

  EXPECT_EQ(prompt_round_trip(*port, redirect_request(*port)), page_for(*port, "localhost"));
  // The sign-in's own connection counts too: beyond the cap, the oldest go.
  const std::size_t open = c.connections + 1;
  // For more_than_the_cap, connections is kMaxOpenConnections + 1, so open is the cap + 2 and
  // evicted is 2. For silent, open is 2 and nothing is evicted, assuming the cap is at least 2.
  const std::size_t evicted = open > kMaxOpenConnections ? open - kMaxOpenConnections : 0;
  const auto open_count = std::count_if(slow.begin(), slow.end(), [](const Connection& connection) { return still_open(connection.fd.get()); });
  EXPECT_EQ(static_cast<std::size_t>(open_count), slow.size() - evicted);
  // The callback request ends the listener: it gets no reply, and its Full-Url is the single
  // emitted payload.
  EXPECT_EQ(prompt_round_trip(*port, callback_request(*port, "localhost", "http://localhost/?code=c")), "");
  ASSERT_TRUE(log->wait_for(1));
  EXPECT_EQ(log->events()[0].payload, "http://localhost/?code=c");
  // The end closes every connection still open, without a reply.
  for (Connection& connection : slow) EXPECT_EQ(read_to_end(connection.fd.get(), 1s), "");
  EXPECT_TRUE(wait_until_refused(*port));
}

// The cases cover a connection that sends nothing, partial heads, a partial stop sequence, many
// idle connections, and one connection past the cap.
INSTANTIATE_TEST_SUITE_P(
    Cases, SlowClients,
    ::testing::Values(SlowCase{"silent", 1, ""},
                      SlowCase{"half_a_head", 1, "GET /?code=c HTTP/1.1\r\nHost: local"},
                      SlowCase{"half_a_stop_signal", 1, "\x20\x40"},
                      SlowCase{"two_hundred_idle", 200, ""},
                      SlowCase{"more_than_the_cap", kMaxOpenConnections + 1, "GET / HTTP/1.1\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The cuts fall at 1 byte, 3 bytes, the middle and one byte short of the end. The 100 ms pause
// makes each half arrive as a separate read, yet each connection still gets the full page.
TEST(OauthListenerLoop, HeadSplitOverTwoWritesIsServed) {
  auto log = std::make_shared<EventLog>();
  const Result<std::uint16_t> port = start_listener(ephemeral_config(), EventLog::emitter(log));
  ASSERT_TRUE(port.ok()) << port.error();
  const std::string request = redirect_request(*port);
  for (const std::size_t cut : {std::size_t{1}, std::size_t{3}, request.size() / 2, request.size() - 1}) {
    Connection connection = connect_loopback(*port);
    ASSERT_EQ(connection.error, 0);
    send_all(connection.fd.get(), request.substr(0, cut));
    std::this_thread::sleep_for(100ms);
    send_all(connection.fd.get(), request.substr(cut));
    EXPECT_EQ(read_to_end(connection.fd.get()), page_for(*port, "localhost")) << cut;
  }
  ASSERT_TRUE(oauth_cancel(*port).ok());
}

// A head that never ends is closed without a reply once its time is up; the
// listener goes on.
TEST(OauthListenerLoop, UnfinishedHeadIsClosedAtTheTimeLimit) {
  Result<BoundListener> bound = open_listening_socket(ephemeral_config());
  ASSERT_TRUE(bound.ok()) << bound.error();
  const std::uint16_t port = bound->port;
  // Sets a 200 ms head time limit and an empty emitter, since no capture is sent; the test runs
  // the loop on its own thread and joins it after cancel.
  ListenerState state{std::move(bound->socket), port, std::string(success_page()), {}, 200ms};
  std::thread listener([&] { oauth_listener_loop(state); });

  // An empty head, a head with no blank line and a partial byte sequence are each closed without a
  // reply, well inside the 2 s read.
  for (const char* sent : {"", "GET / HTTP/1.1\r\nHost: x\r\n", "\x20\x40\x14"}) {
    Connection connection = connect_loopback(port);
    ASSERT_EQ(connection.error, 0);
    send_all(connection.fd.get(), sent);
    EXPECT_EQ(read_to_end(connection.fd.get(), 2s), "") << sent;
  }
  // The listener still serves afterwards; with no Host header, the callback names 127.0.0.1.
  EXPECT_EQ(round_trip(port, "GET / HTTP/1.1\r\n\r\n"), page_for(port, "127.0.0.1"));
  ASSERT_TRUE(oauth_cancel(port).ok());
  listener.join();
}

// User plus system CPU time of the whole process, in seconds.
double process_cpu_seconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// With no descriptor left, accept fails at once every time; the listener waits
// between tries instead of spinning, and serves again once descriptors free.
TEST(OauthListenerLoop, RunningOutOfDescriptorsNeitherSpinsNorStops) {
  auto log = std::make_shared<EventLog>();
  const Result<std::uint16_t> port = start_listener(ephemeral_config(), EventLog::emitter(log));
  ASSERT_TRUE(port.ok()) << port.error();

  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  int highest = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    highest = std::max(highest, std::stoi(entry.path().filename().string()));
  }
  rlimit lowered = saved;
  // The soft limit is set to 16 above the highest descriptor now open, then dup fills every free
  // slot until EMFILE.
  lowered.rlim_cur = static_cast<rlim_t>(highest + 16);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  std::vector<UniqueFd> filler;
  for (int fd; (fd = ::dup(0)) >= 0;) filler.emplace_back(fd);
  ASSERT_EQ(errno, EMFILE);
  filler.pop_back();  // room for the client only: the listener's accept finds none
  Connection client = connect_loopback(*port);
  ASSERT_EQ(client.error, 0);
  send_all(client.fd.get(), redirect_request(*port));

  // Measures CPU use over 2 s while accept keeps failing; the bound 0.05 * 2 allows 5% of one core
  // over that time.
  const double before = process_cpu_seconds();
  std::this_thread::sleep_for(2s);
  const double used = process_cpu_seconds() - before;
  // Frees the fillers and restores the limit before asserting, so a failure does not leave the
  // process starved of descriptors.
  filler.clear();
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
  EXPECT_LT(used, 0.05 * 2) << "seconds of CPU over 2 s";

  // The client that queued while descriptors ran out is served once they are back.
  EXPECT_EQ(read_to_end(client.fd.get(), 2s), page_for(*port, "localhost"));
  ASSERT_TRUE(oauth_cancel(*port).ok());
}

// cancel answers once the port is free, whoever else is still connected.
TEST(OauthCancel, ResolvesWhenThePortIsFreeDespiteASilentClient) {
  auto log = std::make_shared<EventLog>();
  const Result<std::uint16_t> port = start_listener(ephemeral_config(), EventLog::emitter(log));
  ASSERT_TRUE(port.ok()) << port.error();
  Connection silent = connect_loopback(*port);
  ASSERT_EQ(silent.error, 0);

  // The silent connection must not make cancel wait for it.
  const Result<void> cancelled = oauth_cancel(*port);
  ASSERT_TRUE(cancelled.ok()) << cancelled.error();
  // Binding the same port again succeeds, which shows it was released. The silent connection was
  // closed without a reply, and nothing was emitted.
  const Result<std::uint16_t> again =
      start_listener({{*port}, std::string(success_page())}, EventLog::emitter(log));
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(*again, *port);
  EXPECT_EQ(read_to_end(silent.fd.get(), 1s), "");
  ASSERT_TRUE(oauth_cancel(*port).ok());
  EXPECT_TRUE(log->events().empty());
}

// A peer that takes the stop signal and says nothing, or answers it, is not a
// stopped listener.
TEST(OauthCancel, ReportsAPeerThatDoesNotStop) {
  // A bare listening socket with backlog 4 that never runs the listener loop, so the kernel
  // accepts the stop signal's connection but nothing acts on it.
  Result<UniqueFd> listening = listen_on_loopback(0, 4);
  ASSERT_TRUE(listening.ok()) << listening.error();
  std::uint16_t port = *local_port(listening->get());
  const Result<void> silent = oauth_cancel(port, 300ms);
  ASSERT_FALSE(silent.ok());
  // The error names both the port and the time limit that was passed in.
  EXPECT_EQ(silent.error(), "the listener on port " + std::to_string(port) + " did not stop within 300 ms");

  // A fresh socket, so that the connection left by the first try is not the one answered.
  listening = listen_on_loopback(0, 4);
  ASSERT_TRUE(listening.ok()) << listening.error();
  port = *local_port(listening->get());
  std::thread answering([&] {
    Result<UniqueFd> accepted = accept_connection(listening->get());
    ASSERT_TRUE(accepted.ok());
    // Replying to the stop signal instead of closing is reported as a failure, not as a stop.
    send_all(accepted->get(), "HTTP/1.1 400 Bad Request\r\n\r\n");
  });
  const Result<void> answered = oauth_cancel(port, 2s);
  answering.join();
  ASSERT_FALSE(answered.ok());
  EXPECT_NE(answered.error().find("answered the stop signal"), std::string::npos) << answered.error();
}

TEST(OauthListenerLoop, CaptureFromAForeignHostHasNoEffect) {
  auto log = std::make_shared<EventLog>();
  const Result<std::uint16_t> port = start_listener(ephemeral_config(), EventLog::emitter(log));
  ASSERT_TRUE(port.ok()) << port.error();
  EXPECT_EQ(round_trip(*port, callback_request(*port, "rebind.example", "http://evil/?code=e")),
            page_for(*port, "127.0.0.1"));
  EXPECT_EQ(round_trip(*port, "GET /exit HTTP/1.1\r\nHost: rebind.example:" + std::to_string(*port) + "\r\n\r\n"),
            page_for(*port, "127.0.0.1"));
  EXPECT_EQ(round_trip(*port, callback_request(*port, "127.0.0.1", "http://127.0.0.1/?code=c")), "");
  ASSERT_TRUE(log->wait_for(1));
  ASSERT_TRUE(wait_until_refused(*port));
  ASSERT_EQ(log->events().size(), 1u);
  EXPECT_EQ(log->events()[0].payload, "http://127.0.0.1/?code=c");
}

// Only integers from 0 to 65535 pass, and extra keys are ignored. Strings, fractions, null, a
// missing key and a non-object fail with an error that mentions port.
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
  // A value built from a C++ int is a signed JSON integer, unlike the unsigned numbers that
  // parsing gives, and it is accepted too.
  EXPECT_EQ(*cancel_port_argument(nlohmann::json{{"port", static_cast<int>(8042)}}), 8042);
}

}  // namespace
}  // namespace appshell::shell
