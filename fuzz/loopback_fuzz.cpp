// Fuzzes what the loopback listener makes of one connection's bytes: as a head
// cut at any length, as the listener's zero-filled read buffer, and as reads of
// any sizes collected until they can be decided, which must not change what is
// decided.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/utf8.h"
#include "shell/loopback/loopback_request.h"
#include "shell/loopback/request_reader.h"
#include "shell/loopback/success_page.h"

namespace {

using namespace appshell::shell;
using appshell::is_valid_utf8;
using appshell::utf8_lossy;

void check(bool holds) {
  if (!holds) std::abort();
}

bool inside(std::string_view part, std::string_view whole) {
  return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

void check_head(std::string_view bytes) {
  const RequestHead head = parse_request_head(bytes);
  if (head.status != HeadStatus::kComplete && head.status != HeadStatus::kPartial) return;
  check(head.fields.size() <= kMaxHeaderFields);
  if (head.target) {
    check(inside(*head.target, bytes) && !head.target->empty());
    check(is_valid_utf8(*head.target));
  }
  for (const HeaderField& field : head.fields) {
    check(inside(field.name, bytes) && inside(field.value, bytes) && !field.name.empty());
    check(field.value.find_first_of("\r\n") == std::string_view::npos);
  }
}

// Feeds `bytes` to `reader` in reads whose sizes come from `seed`, until it is
// ready or the bytes run out.
void read_in_pieces(RequestReader& reader, std::string_view bytes, std::uint32_t seed) {
  while (!bytes.empty() && !reader.ready() && !reader.free_space().empty()) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t piece = std::min({bytes.size(), reader.free_space().size(),
                                        std::size_t{1} + (seed >> 16) % 97});
    std::copy_n(bytes.data(), piece, reader.free_space().data());
    reader.take(piece);
    bytes.remove_prefix(piece);
  }
}

bool same_decision(const LoopbackDecision& a, const LoopbackDecision& b) {
  return a.outcome == b.outcome && a.reply == b.reply && a.address == b.address;
}

void check_reading(std::string_view raw) {
  const std::uint32_t seed = raw.empty() ? 0 : static_cast<unsigned char>(raw[0]);
  RequestReader whole, pieces;
  read_in_pieces(whole, raw, 0xffffffffu);  // 97-byte reads at most: close to one read
  read_in_pieces(pieces, raw, seed);
  check(whole.ready() == pieces.ready());
  check(whole.ready() == request_ready(whole.received()));
  // Once ready, every later prefix is ready too, and decides the same.
  RequestReader all_at_once;
  const std::size_t taken = std::min(raw.size(), kLoopbackBufferSize);
  std::copy_n(raw.data(), taken, all_at_once.free_space().data());
  all_at_once.take(taken);
  check(all_at_once.ready() == pieces.ready());
  if (!pieces.ready()) return;
  check(pieces.received() == raw.substr(0, pieces.received().size()));
  check(same_decision(decide_loopback_request(pieces.buffer(), success_page(), 8042),
                      decide_loopback_request(all_at_once.buffer(), success_page(), 8042)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  check_head(raw);
  check_reading(raw);

  const std::string lossy = utf8_lossy(raw);
  check(is_valid_utf8(lossy));
  check(is_valid_utf8(raw) == (lossy == raw));

  std::string buffer(kLoopbackBufferSize, '\0');
  buffer.replace(0, std::min(size, buffer.size()), raw.substr(0, buffer.size()));
  check_head(buffer);
  const LoopbackDecision decision = decide_loopback_request(buffer, success_page(), 8042);
  if (decision.reply) {
    check(decision.outcome == LoopbackOutcome::kKeepListening);
    static const std::string kHead = "HTTP/1.1 200 OK\r\nContent-Length: 472\r\n\r\n";
    check(decision.reply->size() == kHead.size() + 472 && decision.reply->starts_with(kHead));
  }
  if (decision.outcome != LoopbackOutcome::kStopWithAddress) check(decision.address.empty());
  check(is_valid_utf8(decision.address));
  return 0;
}
