// The release manifest: what the reader accepts and refuses, the platform choice and
// the offer decision.
#include "shell/modules/release_manifest.h"

#include <gtest/gtest.h>

namespace appshell::shell {
namespace {

const PlatformWords kLinux{"linux", "x86_64", "app"};

Result<ReleaseManifest> read(std::string_view body) {
  Result<ReceivedJson> json = decode_release_json(body);
  if (!json) return Error{json.error()};
  return read_release_manifest(*json);
}

SemVer v(std::string_view text) { return *SemVer::parse(text); }

TEST(ReleaseManifest, Accepts) {
  struct Case {
    const char* body;
    const char* version;
    const char* url;  // of linux-x86_64 or the top-level pair
  };
  const Case cases[] = {
      {R"({"version":"1.2.0","url":"https://d/a.tgz","signature":"s"})", "1.2.0", "https://d/a.tgz"},
      {R"({"version":"vv1.2.0+b.1","url":"https://d/a.tgz","signature":"s"})", "1.2.0+b.1", "https://d/a.tgz"},
      {R"({"name":"v2.0.0-rc.1","url":"https://d/a.tgz","signature":"s","extra":[1,{"version":2}]})", "2.0.0-rc.1",
       "https://d/a.tgz"},
      {R"({"version":"1.0.0","notes":null,"pub_date":null,"platforms":null,"url":"https://d/a.tgz","signature":"s"})",
       "1.0.0", "https://d/a.tgz"},
      {R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"https://d/p.tgz","signature":"s","size":3}}})",
       "1.0.0", "https://d/p.tgz"},
      {R"({"version":"1.0.0","platforms":{"linux-x86_64":["https://d/p.tgz","s"]}})", "1.0.0", "https://d/p.tgz"},
      {R"({"version":"1.0.0","url":"https://d/top.tgz","signature":"t",
           "platforms":{"linux-x86_64":{"url":"https://d/p.tgz","signature":"s"}}})", "1.0.0", "https://d/p.tgz"},
      {R"({"version":"1.0.0","url":5,"platforms":{"linux-x86_64":["https://d/p.tgz","s"]}})", "1.0.0", "https://d/p.tgz"},
      {R"({"version":"1.0.0","extra":1,"extra":2,"url":"https://d/a.tgz","signature":"s"})", "1.0.0", "https://d/a.tgz"},
  };
  for (const Case& c : cases) {
    Result<ReleaseManifest> manifest = read(c.body);
    ASSERT_TRUE(manifest.ok()) << c.body << ": " << manifest.error();
    EXPECT_EQ(manifest->version.to_string(), c.version) << c.body;
    Result<ReleaseArchive> archive = choose_release_archive(*manifest, std::nullopt, kLinux);
    ASSERT_TRUE(archive.ok()) << c.body << ": " << archive.error();
    EXPECT_EQ(archive->url, c.url) << c.body;
  }
}

TEST(ReleaseManifest, Refuses) {
  struct Case {
    const char* body;
    const char* message;  // the start of the reader's message
  };
  const Case cases[] = {
      {R"({"url":"https://d/a","signature":"s"})", "missing field `version`"},
      {R"({"version":"1.0.0","name":"1.0.0","url":"https://d/a","signature":"s"})", "duplicate field `version`"},
      {R"({"version":"1.0.0","version":"1.0.1","url":"https://d/a","signature":"s"})", "duplicate field `version`"},
      {R"({"version":"1.0.0","url":"https://d/a","url":"https://d/b","signature":"s"})", "duplicate field `url`"},
      {R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"https://d/a","url":"https://d/b","signature":"s"}}})",
       "duplicate field `url`"},
      {R"({"version":1,"url":"https://d/a","signature":"s"})", "invalid type for `version`"},
      {R"({"version":"1.0","url":"https://d/a","signature":"s"})", ""},
      {R"({"version":"1.0.0","notes":3,"url":"https://d/a","signature":"s"})", "invalid type for `notes`"},
      {R"({"version":"1.0.0","pub_date":"yesterday","url":"https://d/a","signature":"s"})",
       "invalid value for `pub_date`: "},
      {R"({"version":"1.0.0","pub_date":7,"url":"https://d/a","signature":"s"})", "invalid type for `pub_date`"},
      {R"({"version":"1.0.0"})", "the `url` field was not set on the updater response"},
      {R"({"version":"1.0.0","url":"https://d/a"})", "the `signature` field was not set on the updater response"},
      {R"({"version":"1.0.0","url":"not a url","signature":"s"})", ""},
      {R"({"version":"1.0.0","url":["https://d/a"],"signature":"s"})", "invalid type for `url`"},
      {R"({"version":"1.0.0","platforms":[]})", "invalid type for `platforms`"},
      {R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"https://d/a"}}})", "missing field `signature`"},
      {R"({"version":"1.0.0","platforms":{"linux-x86_64":{"signature":"s"}}})", "missing field `url`"},
      {R"({"version":"1.0.0","platforms":{"linux-x86_64":["https://d/a"]}})", "invalid length 1"},
      {R"({"version":"1.0.0","platforms":{"linux-x86_64":["https://d/a","s","x"]}})", "invalid length 3"},
      {R"({"version":"1.0.0","platforms":{"linux-x86_64":["https://d/a",5]}})", "invalid type for `signature`"},
      {R"({"version":"1.0.0","platforms":{"linux-x86_64":"https://d/a"}})", "invalid type for `platforms.linux-x86_64`"},
      {R"({"version":"1.0.0","platforms":{"linux-x86_64":["no url","s"]}})", ""},
      {R"(["1.0.0"])", "invalid type: array"},
  };
  for (const Case& c : cases) {
    Result<ReleaseManifest> manifest = read(c.body);
    ASSERT_FALSE(manifest.ok()) << c.body;
    EXPECT_TRUE(manifest.error().starts_with(c.message)) << c.body << ": " << manifest.error();
    EXPECT_FALSE(manifest.error().empty()) << c.body;
  }
}

TEST(ReleaseManifest, ABodyThatIsNotJsonIsADecodingError) {
  for (const char* body : {"", "not json", "{\"version\":", "<html></html>"}) {
    Result<ReceivedJson> json = decode_release_json(body);
    ASSERT_FALSE(json.ok()) << body;
    EXPECT_TRUE(json.error().starts_with("error decoding response body: ")) << json.error();
  }
}

TEST(ReleaseManifest, KeepsTheReceivedJsonInItsOrder) {
  Result<ReceivedJson> json = decode_release_json(R"({"z":1,"version":"1.0.0","a":[2,1]})");
  ASSERT_TRUE(json.ok());
  EXPECT_EQ(json->value.dump(), R"({"z":1,"version":"1.0.0","a":[2,1]})");
}

TEST(ReleaseManifest, ReadsNotesAndTheDate) {
  Result<ReleaseManifest> manifest =
      read(R"({"version":"1.0.0","notes":"fixes","pub_date":"2024-05-01T12:00:00.5+02:00","url":"https://d/a","signature":"s"})");
  ASSERT_TRUE(manifest.ok()) << manifest.error();
  EXPECT_EQ(manifest->notes, "fixes");
  ASSERT_TRUE(manifest->pub_date.has_value());
  EXPECT_EQ(*manifest->pub_date->format(), "2024-05-01T12:00:00.5+02:00");
}

TEST(ReleaseManifest, ChoosesThePlatformEntry) {
  const char* both = R"({"version":"1.0.0","platforms":{"linux-x86_64-app":["https://d/app","a"],"linux-x86_64":["https://d/bare","b"]}})";
  const char* bare = R"({"version":"1.0.0","platforms":{"linux-x86_64":["https://d/bare","b"]}})";
  const char* other = R"({"version":"1.0.0","platforms":{"darwin-x86_64":["https://d/mac","m"]}})";
  const char* fallback_text =
      "None of the fallback platforms `[\"linux-x86_64-app\", \"linux-x86_64\"]` were found in the response "
      "`platforms` object";
  struct Case {
    const char* body;
    std::optional<std::string> target;
    const char* url;      // empty: refused with `message`
    const char* message;
  };
  const Case cases[] = {
      {both, std::nullopt, "https://d/app", ""},
      {bare, std::nullopt, "https://d/bare", ""},
      {both, "linux-x86_64", "https://d/bare", ""},
      {other, "darwin-x86_64", "https://d/mac", ""},
      {bare, "linux-x86_64-app", "", "the platform `linux-x86_64-app` was not found in the response `platforms` object"},
      {other, std::nullopt, "", fallback_text},
      {R"({"version":"1.0.0","platforms":{}})", std::nullopt, "", fallback_text},
  };
  for (const Case& c : cases) {
    Result<ReleaseManifest> manifest = read(c.body);
    ASSERT_TRUE(manifest.ok()) << manifest.error();
    Result<ReleaseArchive> archive = choose_release_archive(*manifest, c.target, kLinux);
    if (*c.url) {
      ASSERT_TRUE(archive.ok()) << c.body << ": " << archive.error();
      EXPECT_EQ(archive->url, c.url);
    } else {
      ASSERT_FALSE(archive.ok()) << c.body;
      EXPECT_EQ(archive.error(), c.message);
    }
  }
  EXPECT_EQ(fallback_platform_keys({"darwin", "x86_64", "app"}),
            (std::vector<std::string>{"darwin-x86_64-app", "darwin-x86_64"}));
}

TEST(ReleaseManifest, OffersByPrecedenceThenBuildMetadata) {
  struct Case {
    const char* current;
    const char* release;
    bool offered;
    bool offered_with_downgrades;
  };
  const Case cases[] = {
      {"3.57.3", "3.57.4", true, true},
      {"3.57.3", "3.57.3", false, false},
      {"3.57.3", "3.57.2", false, true},
      {"3.57.3", "10.0.0", true, true},
      {"3.57.3", "3.57.3-rc.1", false, true},
      {"3.57.3-rc.1", "3.57.3", true, true},
      {"1.0.0-alpha", "1.0.0-alpha.1", true, true},
      {"1.0.0-alpha.1", "1.0.0-alpha.beta", true, true},
      {"1.0.0-beta.2", "1.0.0-beta.11", true, true},
      {"1.0.0-rc.1", "1.0.0-beta.11", false, true},
      {"3.57.3", "3.57.3+b", true, true},
      {"3.57.3+b", "3.57.3", false, true},
      {"3.57.3+b.2", "3.57.3+b.10", true, true},
      {"3.57.3+b.10", "3.57.3+b.2", false, true},
      {"3.57.3+b", "3.57.3+b", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(release_is_offered(v(c.current), v(c.release), false), c.offered) << c.current << " → " << c.release;
    EXPECT_EQ(release_is_offered(v(c.current), v(c.release), true), c.offered_with_downgrades)
        << c.current << " → " << c.release << " with downgrades";
  }
}

}  // namespace
}  // namespace appshell::shell
