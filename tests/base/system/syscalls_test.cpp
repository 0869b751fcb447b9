// The system-call wrappers: interrupted calls are made again, partial writes are
// completed, and failures carry the system's error text.
#include "base/system/syscalls.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/os_error.h"
#include "base/system/spawn.h"

namespace appshell {
namespace {

using namespace std::chrono_literals;

// Sends SIGUSR1, whose handler is installed without SA_RESTART, to one thread
// every millisecond, so its blocking calls fail with EINTR or return short.
class Interrupter {
 public:
  explicit Interrupter(pthread_t target) {
    struct sigaction action {};
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    ::sigaction(SIGUSR1, &action, &previous_);
    signaller_ = std::thread([this, target] {
      while (!stop_) {
        ::pthread_kill(target, SIGUSR1);
        std::this_thread::sleep_for(1ms);
      }
    });
  }
  ~Interrupter() {
    stop_ = true;
    signaller_.join();
    ::sigaction(SIGUSR1, &previous_, nullptr);
  }

 private:
  struct sigaction previous_ {};
  std::atomic<bool> stop_{false};
  std::thread signaller_;
};

struct Pipe {
  UniqueFd read_end, write_end;
};

Pipe make_pipe() {
  int fds[2];
  EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  return {UniqueFd(fds[0]), UniqueFd(fds[1])};
}

std::string read_to_end(int fd) {
  std::string data;
  char chunk[4096];
  for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) > 0;) data.append(chunk, static_cast<std::size_t>(got));
  return data;
}

// Far more than a pipe holds: the writer blocks, and the signals cut its writes
// short or interrupt them before they take anything.
TEST(WriteAll, CompletesWritesThatSignalsCutShort) {
  std::string bytes(1 << 20, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 251);
  Pipe pipe = make_pipe();
  Result<void> written = Error{"not run"};
  std::thread writer([&] {
    written = write_all(pipe.write_end.get(), bytes);
    pipe.write_end.reset();
  });
  std::string received;
  {
    Interrupter interrupter(writer.native_handle());
    std::this_thread::sleep_for(30ms);
    received = read_to_end(pipe.read_end.get());
  }
  writer.join();
  ASSERT_TRUE(written.ok()) << written.error();
  EXPECT_EQ(received, bytes);
}

TEST(WriteAll, SocketWhosePeerHasGoneFailsWithEpipeRatherThanSigpipe) {
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
  UniqueFd mine(fds[0]);
  ::close(fds[1]);
  const Result<void> written = write_all(mine.get(), "stop", WriteTo::kSocket);
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error(), os_error_text(EPIPE));
}

TEST(RecvSome, WaitsThroughSignalsUntilDataOrTheEnd) {
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
  UniqueFd mine(fds[0]);
  std::thread peer([theirs = UniqueFd(fds[1])] {
    std::this_thread::sleep_for(30ms);
    (void)write_all(theirs.get(), "hello", WriteTo::kSocket);
  });
  char buffer[16];
  Result<std::size_t> first = Error{"not run"};
  Result<std::size_t> second = Error{"not run"};
  {
    Interrupter interrupter(::pthread_self());
    first = recv_some(mine.get(), buffer);
    second = recv_some(mine.get(), buffer);
  }
  peer.join();
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_EQ(std::string(buffer, *first), "hello");
  ASSERT_TRUE(second.ok()) << second.error();
  EXPECT_EQ(*second, 0u);
}

bool closes_on_exec(int fd) { return (::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0; }

TEST(LoopbackSockets, ListenConnectAcceptAndRefuse) {
  Result<UniqueFd> listening = listen_on_loopback(0, 4);
  ASSERT_TRUE(listening.ok()) << listening.error();
  const Result<std::uint16_t> port = local_port(listening->get());
  ASSERT_TRUE(port.ok()) << port.error();
  ASSERT_NE(*port, 0);

  Result<UniqueFd> client = connect_to_loopback(*port);
  ASSERT_TRUE(client.ok()) << client.error();
  Result<UniqueFd> accepted = accept_connection(listening->get());
  ASSERT_TRUE(accepted.ok()) << accepted.error();
  for (const UniqueFd* fd : {&*listening, &*client, &*accepted}) EXPECT_TRUE(closes_on_exec(fd->get()));

  ASSERT_TRUE(write_all(client->get(), "ping", WriteTo::kSocket).ok());
  char buffer[8];
  const Result<std::size_t> got = recv_some(accepted->get(), buffer);
  ASSERT_TRUE(got.ok()) << got.error();
  EXPECT_EQ(std::string(buffer, *got), "ping");

  listening->reset();
  const Result<UniqueFd> refused = connect_to_loopback(*port);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), os_error_text(ECONNREFUSED));
}

TEST(FillRandom, FillsExactlyTheBytesItIsGiven) {
  for (const std::size_t length : {0u, 1u, 16u, 1000u}) {
    std::vector<std::uint8_t> buffer(length + 8, 0xA5);
    ASSERT_TRUE(fill_random(std::span(buffer).first(length)).ok()) << length;
    for (std::size_t i = length; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0xA5) << length;
    if (length >= 16) {
      // All 16 or more bytes equal to the filler: one chance in 2^128.
      EXPECT_NE(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + length),
                std::vector<std::uint8_t>(length, 0xA5));
    }
  }
}

TEST(WaitForExit, ReportsHowTheChildEndedThroughSignals) {
  const struct {
    const char* script;
    std::optional<int> status;
    std::string error;
  } cases[] = {
      {"exit 0", 0, ""},
      {"sleep 0.05; exit 7", 7, ""},
      {"kill -9 $$", std::nullopt, "ended by signal 9"},
  };
  for (const auto& c : cases) {
    Result<pid_t> child = spawn_program("/bin/sh", {"sh", "-c", c.script}, SearchPath::No);
    ASSERT_TRUE(child.ok()) << child.error();
    Result<int> ended = Error{"not run"};
    {
      Interrupter interrupter(::pthread_self());
      ended = wait_for_exit(*child);
    }
    if (c.status) {
      ASSERT_TRUE(ended.ok()) << c.script << ": " << ended.error();
      EXPECT_EQ(*ended, *c.status) << c.script;
    } else {
      ASSERT_FALSE(ended.ok()) << c.script;
      EXPECT_EQ(ended.error(), c.error) << c.script;
    }
  }
  const Result<int> none = wait_pid(::getpid());
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error(), os_error_text(ECHILD));
}

// The install's renames: an exchange trades two folders, failures keep their errno.
TEST(Syscalls, FoldersAreMadeUniqueAndExchangedAtomically) {
  std::string first = "/tmp/syscalls_exchange.XXXXXX";
  std::string second = first;
  ASSERT_TRUE(make_unique_folder(first).ok());
  ASSERT_TRUE(make_unique_folder(second).ok());
  EXPECT_NE(first, second);
  struct stat info {};
  ASSERT_EQ(::stat(first.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  ASSERT_EQ(::mkdir((first + "/a").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((second + "/b").c_str(), 0700), 0);
  ASSERT_TRUE(exchange_paths(first, second).ok());
  EXPECT_EQ(::access((first + "/b").c_str(), F_OK), 0);
  EXPECT_EQ(::access((second + "/a").c_str(), F_OK), 0);

  const SysStatus missing = exchange_paths(first, first + "/none");
  EXPECT_EQ(missing.error, ENOENT);
  EXPECT_EQ(missing.text(), os_error_text(ENOENT));
  EXPECT_EQ(rename_path(first + "/none", second + "/c").error, ENOENT);
  ASSERT_TRUE(rename_path(first + "/b", second + "/b").ok());
  std::string bad = "/tmp/no-such-folder-here/x.XXXXXX";
  EXPECT_EQ(make_unique_folder(bad).error, ENOENT);

  for (const std::string& folder : {first, second}) std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace appshell
