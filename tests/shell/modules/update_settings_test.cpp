// The updater's settings: the form that starts the module and the ones that stop it.
#include "shell/modules/update_settings.h"

#include <gtest/gtest.h>

namespace appshell::shell {
namespace {

using Json = nlohmann::ordered_json;

// Endpoints keep their array order and pubkey is taken as given. A missing endpoints field reads
// as an empty list, not an error.
TEST(UpdateSettings, ReadsEndpointsInOrderAndThePublicKey) {
  Result<UpdateSettings> settings = read_update_settings(
      Json::parse(R"({"endpoints": ["https://a.example/latest.json", "https://b.example/{{target}}"], "pubkey": "cHVi"})"));
  ASSERT_TRUE(settings.ok()) << settings.error();
  EXPECT_EQ(settings->endpoints, (std::vector<std::string>{"https://a.example/latest.json", "https://b.example/{{target}}"}));
  EXPECT_EQ(settings->pubkey, "cHVi");
  Result<UpdateSettings> none = read_update_settings(Json::parse(R"({"pubkey": "k"})"));
  ASSERT_TRUE(none.ok()) << none.error();
  EXPECT_TRUE(none->endpoints.empty());
}

TEST(UpdateSettings, RefusesOtherFormsAndInsecureEndpoints) {
  struct Case {
    const char* settings;
    const char* message_start;
  };
  // Most cases check only the common prefix of the message. The missing-pubkey case checks the
  // whole text. Any endpoint that is not https, even the second of two, gives
  // kInsecureEndpointText.
  const Case cases[] = {
      {R"(["https://a.example"])", "invalid settings of the `updater` module: "},
      {R"(null)", "invalid settings of the `updater` module: "},
      {R"({"endpoints": "https://a.example", "pubkey": "k"})", "invalid settings of the `updater` module: "},
      {R"({"endpoints": [1], "pubkey": "k"})", "invalid settings of the `updater` module: "},
      {R"({"endpoints": ["not a url"], "pubkey": "k"})", "invalid settings of the `updater` module: "},
      {R"({"endpoints": []})", "invalid settings of the `updater` module: missing field `pubkey`"},
      {R"({"endpoints": [], "pubkey": 5})", "invalid settings of the `updater` module: "},
      {R"({"endpoints": ["http://a.example/latest.json"], "pubkey": "k"})", kInsecureEndpointText},
      {R"({"endpoints": ["https://a.example/x", "ftp://b.example/x"], "pubkey": "k"})", kInsecureEndpointText},
  };
  for (const Case& c : cases) {
    Result<UpdateSettings> settings = read_update_settings(Json::parse(c.settings));
    ASSERT_FALSE(settings.ok()) << c.settings;
    // starts_with is used because most expected messages are only a prefix of the full error.
    EXPECT_TRUE(settings.error().starts_with(c.message_start)) << c.settings << ": " << settings.error();
  }
}

}  // namespace
}  // namespace appshell::shell
