#pragma once
// Raw bytes, a header list and an HTTP-style answer, as the app scheme's serving,
// the scheme handlers and the ipc answers all write them.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace appshell {

using Bytes = std::vector<std::uint8_t>;

// In order, names as written; a name may repeat.
using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct HttpResponse {
  int status = 200;
  HeaderList headers;  // a "Content-Type" header sets the answer's content type
  Bytes body;
};

}  // namespace appshell
