// The small URL parser of the configuration.
#include "base/url.h"

#include <gtest/gtest.h>

namespace appshell::context {
namespace {

Url u(const char* text) {
  auto parsed = Url::parse(text);
  EXPECT_TRUE(parsed.ok()) << text << ": " << (parsed.ok() ? "" : parsed.error());
  return parsed.ok() ? parsed.value() : Url{};
}

TEST(Url, ParsesTheDevelopmentServersAddress) {
  const Url url = u("http://localhost:8080/");
  EXPECT_EQ(url.scheme, "http");
  EXPECT_EQ(url.host, "localhost");
  EXPECT_EQ(url.port, 8080);
  EXPECT_EQ(url.path, "/");
  EXPECT_FALSE(url.query);
  EXPECT_FALSE(url.fragment);
  EXPECT_EQ(url.to_string(), "http://localhost:8080/");
  EXPECT_EQ(url.origin(), "http://localhost:8080");
}

TEST(Url, NormalisesSpecialSchemes) {
  EXPECT_EQ(u("HTTP://LocalHost:80").to_string(), "http://localhost/");
  EXPECT_EQ(u("https://Example.com:443/a/./b/../c?q=1#top").to_string(), "https://example.com/a/c?q=1#top");
  EXPECT_EQ(u("https://example.com/a/..").path, "/");
  EXPECT_EQ(u("http://example.com:8080").port_or_default(), 8080);
  EXPECT_EQ(u("https://example.com").port_or_default(), 443);
  EXPECT_EQ(u("  http://example.com/\t  ").to_string(), "http://example.com/");
}

TEST(Url, KeepsUserInfoQueryAndFragment) {
  const Url url = u("https://user:secret@releases.example/latest.json?x=1&y=2#frag");
  EXPECT_EQ(url.username, "user");
  EXPECT_EQ(url.password, "secret");
  EXPECT_EQ(url.host, "releases.example");
  EXPECT_EQ(url.path, "/latest.json");
  EXPECT_EQ(url.query, "x=1&y=2");
  EXPECT_EQ(url.fragment, "frag");
  EXPECT_EQ(url.to_string(), "https://user:secret@releases.example/latest.json?x=1&y=2#frag");
}

TEST(Url, HandlesOtherSchemes) {
  const Url app = u("appshell://localhost");
  EXPECT_EQ(app.host, "localhost");
  EXPECT_EQ(app.path, "");
  EXPECT_EQ(app.origin(), "appshell://localhost");
  EXPECT_EQ(u("appshell://localhost/index.html").path, "/index.html");
  const Url data = u("data:text/plain,hello");
  EXPECT_FALSE(data.host);
  EXPECT_EQ(data.path, "text/plain,hello");
  EXPECT_EQ(data.origin(), "null");
  EXPECT_EQ(u("http://[::1]:8042/cb").host, "[::1]");
  EXPECT_EQ(u("http://[::1]:8042/cb").port, 8042);
}

TEST(Url, RejectsWhatIsNoAbsoluteUrl) {
  for (const char* text : {"", "/relative/path", "localhost", "1http://x/", "http://",
                           "http://host:99999/", "http://host:12a/", "http://a b/", "http://a<b/",
                           "http://[::1/"}) {
    EXPECT_FALSE(Url::parse(text).ok()) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace appshell::context
