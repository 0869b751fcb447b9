// The stamp of a top-level document's scheme call: valid only for the page and the text
// it was made for, under the secret it was made with.
#include "windowshell/gtk/web_process/top_document_proof.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace appshell::windowshell::gtk {
namespace {

TEST(TopDocumentProof, OnlyTheStampMadeForThePageAndTextHolds) {
  ProofSecret secret{};
  secret[0] = 7;
  ProofSecret other = secret;
  other[31] = 1;
  const std::string good = stamped(secret, 42, "11-12");
  EXPECT_EQ(verified_stamp(secret, 42, good), "11-12");

  struct Case {
    const char* name;
    ProofSecret secret;
    std::uint64_t page;
    std::string value;
  };
  std::string flipped = good;
  flipped.back() = flipped.back() == '0' ? '1' : '0';
  const std::vector<Case> cases = {
      {"another page", secret, 43, good},
      {"another secret", other, 42, good},
      {"another text", secret, 42, "11-13" + good.substr(good.find('.'))},
      {"a changed proof", secret, 42, flipped},
      {"a short proof", secret, 42, good.substr(0, good.size() - 2)},
      {"not hex", secret, 42, "11-12." + std::string(64, 'z')},
      {"no proof", secret, 42, "11-12"},
      {"empty", secret, 42, ""},
  };
  for (const auto& c : cases) EXPECT_FALSE(verified_stamp(c.secret, c.page, c.value).has_value()) << c.name;
}

}  // namespace
}  // namespace appshell::windowshell::gtk
