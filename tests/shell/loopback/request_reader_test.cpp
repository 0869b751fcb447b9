// When the bytes of a connection, read in pieces, can be decided on.
#include "shell/loopback/request_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace appshell::shell {
namespace {

// reads are the chunks that arrive one after another, and ready is the expected state after the
// last one.
struct ReadCase {
  const char* name;
  std::vector<std::string> reads;
  bool ready;
};
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class RequestReaderReads : public ::testing::TestWithParam<ReadCase> {};

// Each read is copied into free_space and capped at the room left, so a read past the buffer end
// is cut. ready must stay false until the last read. The buffer keeps its full size, with zeros
// after the received bytes.
TEST_P(RequestReaderReads, IsReadyOnlyWhenMoreBytesWouldChangeNothing) {
  const ReadCase& c = GetParam();
  RequestReader reader;
  std::string all;
  for (const std::string& read : c.reads) {
    ASSERT_FALSE(reader.ready()) << "ready before the last read";
    const std::size_t count = std::min(read.size(), reader.free_space().size());
    std::copy_n(read.data(), count, reader.free_space().data());
    reader.take(count);
    all += read.substr(0, count);
  }
  EXPECT_EQ(reader.ready(), c.ready);
  EXPECT_EQ(reader.received(), all);
  EXPECT_EQ(reader.buffer().size(), kLoopbackBufferSize);
  EXPECT_EQ(reader.buffer().find_first_not_of('\0', all.size()), std::string_view::npos);
}

const std::string kLong(kLoopbackBufferSize, 'a');

// A reader is ready when the head is complete or malformed, when the whole stop signal has
// arrived, when the bytes leave the stop signal's prefix, or when the buffer is full. Only 100
// bytes of the second full_buffer read fit.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequestReaderReads,
    ::testing::Values(
        ReadCase{"nothing", {}, false},
        ReadCase{"head_in_one_read", {"GET / HTTP/1.1\r\nHost: x\r\n\r\n"}, true},
        ReadCase{"head_in_two_reads", {"GET / HTTP/1.1\r\nHo", "st: x\r\n\r\n"}, true},
        ReadCase{"head_with_lf_only", {"GET / HTTP/1.1\n", "\n"}, true},
        ReadCase{"head_without_its_end", {"GET / HTTP/1.1\r\n", "Host: x\r\n"}, false},
        ReadCase{"cut_between_cr_and_lf", {"GET / HTTP/1.1\r\n\r"}, false},
        ReadCase{"bad_from_the_start", {"hello world\r\n"}, true},
        ReadCase{"stop_signal", {"\x20\x40\x14\x43"}, true},
        ReadCase{"stop_signal_in_pieces", {"\x20", "\x40\x14", "\x43"}, true},
        ReadCase{"part_of_the_stop_signal", {"\x20\x40\x14"}, false},
        ReadCase{"stop_signal_gone_wrong", {"\x20\x40", "x"}, true},
        ReadCase{"full_buffer", {kLong.substr(0, 100), kLong}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// 32 complete fields can still be followed by the end of the head. The first byte of a 33rd field
// makes the count too high whatever comes next, so the reader is ready at once.
TEST(RequestReader, ThirtyThreeFieldsAreReadyAtTheThirtyThird) {
  std::string head = "GET / HTTP/1.1\r\n";
  for (int i = 0; i < 32; ++i) head += "A: b\r\n";
  EXPECT_FALSE(request_ready(head));
  EXPECT_TRUE(request_ready(head + "A"));
}

}  // namespace
}  // namespace appshell::shell
