// Fuzzes what the loopback listener makes of one connection's bytes, both as a
// head cut at any length and as the listener's zero-filled read buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/utf8.h"
#include "shell/loopback/loopback_request.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  check_head(raw);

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
