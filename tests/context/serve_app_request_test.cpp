// The serving rules, as a table of cases on a small fixture
// folder (tests/context/data/serving) bundled at run time.
#include "context/serve_app_request.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/bundle_builder.h"

namespace appshell::context {
namespace {

namespace fs = std::filesystem;

// Built on first use from the folder named by the APPSHELL_TEST_DATA_DIR compile definition, then
// shared by all tests. Each test takes bundle() from it and never changes it.
const tools::BuiltBundle& serving_bundle() {
  static const tools::BuiltBundle built = tools::build_bundle_from_folder(fs::path(APPSHELL_TEST_DATA_DIR) / "serving");
  return built;
}

// A second fixture with no index.html, used to see what a miss answers when there is no start page
// to fall back on.
const tools::BuiltBundle& bundle_without_start_page() {
  static const tools::BuiltBundle built =
      tools::build_bundle_from_folder(fs::path(APPSHELL_TEST_DATA_DIR) / "no_start_page");
  return built;
}

std::string text(const std::vector<std::uint8_t>& body) { return std::string(body.begin(), body.end()); }

// The headers of a successful answer, in the order the comparisons expect: the origin echo first,
// then the type. The origin defaults to kAppOrigin, which is the origin every serving case passes.
HeaderList headers(std::string_view type, std::string_view origin = kAppOrigin) {
  return {{"Access-Control-Allow-Origin", std::string(origin)}, {"Content-Type", std::string(type)}};
}

struct ServeCase {
  const char* name;
  const char* url;
  const char* key;  // the entry whose bytes are the body
  const char* contentType;
};

class Serving : public testing::TestWithParam<ServeCase> {};

// The body is compared with the entry named by key, not with the URL. A case that falls back to
// the start page shows this by naming "/index.html".
TEST_P(Serving, AnswersTheEntryWithStatus200AndTwoHeaders) {
  const ServeCase& c = GetParam();
  const AssetBundle bundle = serving_bundle().bundle();
  const HttpResponse response = serve_app_request(bundle, c.url, kAppOrigin);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.headers, headers(c.contentType));
  const auto expected = bundle.get_asset(c.key);
  ASSERT_TRUE(expected) << c.key;
  EXPECT_EQ(response.body, *expected) << "expected the body of " << c.key;
}

// Several cases spell the chunk differently, and all of them must resolve to this one key.
constexpr const char* kMainChunk = "/assets/index-BV6efl50.js";

// Query and fragment are cut at whichever of "?" or "#" comes first. Only one trailing "/" is
// dropped, so ".js//" keeps a "/" and misses. "index" and "guide" are found through the ".html"
// and "/index.html" candidates. Any miss, even of a script, gets the start page as text/html.
// Escapes decode anywhere in the path, but "+" never becomes a space. A URL on another host or
// scheme is treated as the empty path. The last argument names each test after the case's name
// field.
INSTANTIATE_TEST_SUITE_P(
    Cases, Serving,
    testing::Values(
        ServeCase{"BareOrigin", "appshell://localhost", "/index.html", "text/html"},
        ServeCase{"BareOriginWithSlash", "appshell://localhost/", "/index.html", "text/html"},
        ServeCase{"StartPageByKey", "appshell://localhost/index.html", "/index.html", "text/html"},
        ServeCase{"MainChunkWithQueryAndFragment", "appshell://localhost/assets/index-BV6efl50.js?v=3#top", kMainChunk,
                  "text/javascript"},
        ServeCase{"MainChunkWithFragmentThenQuery", "appshell://localhost/assets/index-BV6efl50.js#a?b", kMainChunk,
                  "text/javascript"},
        ServeCase{"MainChunkWithOneTrailingSlash", "appshell://localhost/assets/index-BV6efl50.js/", kMainChunk,
                  "text/javascript"},
        ServeCase{"TwoTrailingSlashesLoseOnlyOne", "appshell://localhost/assets/index-BV6efl50.js//", "/index.html",
                  "text/html"},
        ServeCase{"IndexThroughTheHtmlCandidate", "appshell://localhost/index", "/index.html", "text/html"},
        ServeCase{"FolderThroughTheIndexCandidate", "appshell://localhost/guide", "/guide/index.html", "text/html"},
        ServeCase{"FolderWithSlash", "appshell://localhost/guide/", "/guide/index.html", "text/html"},
        ServeCase{"RouteGetsTheStartPage", "appshell://localhost/lobby", "/index.html", "text/html"},
        ServeCase{"NestedRouteGetsTheStartPage", "appshell://localhost/events/spring/match?id=4", "/index.html",
                  "text/html"},
        ServeCase{"MissingScriptGetsTheStartPageAsHtml", "appshell://localhost/assets/missing.js", "/index.html",
                  "text/html"},
        ServeCase{"EscapedDashFindsTheMainChunk", "appshell://localhost/assets/index%2DBV6efl50.js", kMainChunk,
                  "text/javascript"},
        ServeCase{"EscapesOfLetters", "appshell://localhost/%61ssets/index-BV6efl50.%6As", kMainChunk,
                  "text/javascript"},
        ServeCase{"MalformedEscapeStaysAsWritten", "appshell://localhost/a%zz", "/a%zz", "text/html"},
        ServeCase{"PlusStaysPlus", "appshell://localhost/plus+sign.txt", "/plus+sign.txt", "text/plain"},
        ServeCase{"EscapedPlus", "appshell://localhost/plus%2Bsign.txt", "/plus+sign.txt", "text/plain"},
        ServeCase{"AnotherHostIsTheEmptyPath", "appshell://otherhost/assets/index-BV6efl50.js", "/index.html",
                  "text/html"},
        ServeCase{"AnotherSchemeIsTheEmptyPath", "https://localhost/assets/index-BV6efl50.js", "/index.html",
                  "text/html"},
        ServeCase{"KeysAreCaseSensitive", "appshell://localhost/INDEX.HTML", "/index.html", "text/html"},
        ServeCase{"DoubleSlashPathKeepsOneSlash", "appshell://localhost//index.html", "/index.html", "text/html"},
        ServeCase{"StyleSheetByEnding", "appshell://localhost/assets/index-tEFAEUP0.css", "/assets/index-tEFAEUP0.css",
                  "text/css"},
        ServeCase{"WebManifestIsHtml", "appshell://localhost/static/site.webmanifest", "/static/site.webmanifest",
                  "text/html"},
        ServeCase{"JsonByEnding", "appshell://localhost/static/oembed.json", "/static/oembed.json", "application/json"},
        ServeCase{"XmlByContent", "appshell://localhost/static/browserconfig.xml", "/static/browserconfig.xml",
                  "text/xml"},
        ServeCase{"SvgSkipsTheSniffer", "appshell://localhost/static/safari-pinned-tab.svg",
                  "/static/safari-pinned-tab.svg", "image/svg+xml"},
        ServeCase{"IconByContent", "appshell://localhost/static/favicon.ico", "/static/favicon.ico",
                  "image/vnd.microsoft.icon"},
        ServeCase{"PngByContent", "appshell://localhost/static/app-icon.png", "/static/app-icon.png", "image/png"},
        ServeCase{"WebpByContent", "appshell://localhost/assets/photo-Ab12Cd34.webp", "/assets/photo-Ab12Cd34.webp",
                  "image/webp"},
        ServeCase{"Mp3ByContent", "appshell://localhost/assets/song-Qw12Er34.mp3", "/assets/song-Qw12Er34.mp3",
                  "audio/mpeg"},
        ServeCase{"Mp4ByContent", "appshell://localhost/assets/intro-Mn12Bv34.mp4", "/assets/intro-Mn12Bv34.mp4",
                  "video/mp4"},
        ServeCase{"Woff2ByContent", "appshell://localhost/assets/font-Zx12Cv34.woff2", "/assets/font-Zx12Cv34.woff2",
                  "application/font-woff"},
        ServeCase{"EotByContent", "appshell://localhost/assets/font-Zx12Cv34.eot", "/assets/font-Zx12Cv34.eot",
                  "application/octet-stream"}),
    [](const testing::TestParamInfo<ServeCase>& info) { return std::string(info.param.name); });

// The fixture page holds invalid bytes, and each invalid part comes back as U+FFFD. The body
// therefore differs from the stored entry, while status and headers stay those of a hit.
TEST(ServeAppRequest, PagesAreReencodedAsUtf8WithReplacementCharacters) {
  const HttpResponse response = serve_app_request(serving_bundle().bundle(), "appshell://localhost/broken.html", kAppOrigin);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.headers, headers("text/html"));
  EXPECT_EQ(text(response.body), "<!DOCTYPE html>\n<html><body>caf\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD end</body></html>\n");
}

// A page that is already valid UTF-8 is passed through byte for byte.
TEST(ServeAppRequest, TheBodyOfAWellFormedPageIsItsBytes) {
  const AssetBundle bundle = serving_bundle().bundle();
  const HttpResponse response = serve_app_request(bundle, "appshell://localhost/", kAppOrigin);
  EXPECT_EQ(response.body, *bundle.get_asset("/index.html"));
  EXPECT_THAT(text(response.body), testing::StartsWith("<!DOCTYPE html>"));
}

// Without index.html a miss has nothing to fall back on, so it answers 500 with a plain-text
// message instead.
TEST(ServeAppRequest, WithoutAStartPageAMissIs500WithItsPath) {
  const AssetBundle bundle = bundle_without_start_page().bundle();
  struct Miss {
    const char* url;
    const char* message;
  };
  // Each message names the decoded path without its leading "/". The root and another host both
  // fall to "index.html", "%2F" decodes to "/" with the trailing "/" dropped, and "%FF" shows as
  // U+FFFD.
  for (const Miss m : {Miss{"appshell://localhost", "asset not found: index.html"},
                       Miss{"appshell://localhost/", "asset not found: index.html"},
                       Miss{"appshell://localhost/lobby", "asset not found: lobby"},
                       Miss{"appshell://localhost/assets/missing.js?x", "asset not found: assets/missing.js"},
                       Miss{"appshell://localhost/a%2Fb/", "asset not found: a/b"},
                       Miss{"appshell://localhost/%FF", "asset not found: \xEF\xBF\xBD"},
                       Miss{"appshell://otherhost/static/only.txt", "asset not found: index.html"}}) {
    const HttpResponse response = serve_app_request(bundle, m.url, kAppOrigin);
    EXPECT_EQ(response.status, 500) << m.url;
    // Unlike the header failure tested further down, a miss still carries the origin header.
    EXPECT_EQ(response.headers, headers("text/plain")) << m.url;
    EXPECT_EQ(text(response.body), m.message) << m.url;
  }
  // An entry that exists is still served normally; only misses change when the start page is
  // absent.
  const HttpResponse hit = serve_app_request(bundle, "appshell://localhost/static/only.txt", kAppOrigin);
  EXPECT_EQ(hit.status, 200);
  EXPECT_EQ(hit.headers, headers("text/plain"));
  EXPECT_EQ(text(hit.body), "not a start page\n");
}

TEST(ServeAppRequest, PercentDecodedPathsAreReadAsUtf8) {
  // Built from in-memory entries, so the keys can be given as exact bytes.
  auto built = tools::build_bundle({{"/index.html", {'<', 'p', '>', 'x'}},
                                    {"/caf\xC3\xA9.txt", {'e'}},
                                    {"/bad\xEF\xBF\xBD.txt", {'r'}}});
  ASSERT_TRUE(built.ok());
  const AssetBundle bundle = built->bundle();
  // The path is read as UTF-8 after percent decoding. An escaped and a raw spelling of the same
  // bytes therefore reach the same key, and an invalid byte in either spelling reaches the key
  // stored with U+FFFD.
  EXPECT_EQ(text(serve_app_request(bundle, "appshell://localhost/caf%C3%A9.txt", kAppOrigin).body), "e");
  EXPECT_EQ(text(serve_app_request(bundle, "appshell://localhost/caf\xC3\xA9.txt", kAppOrigin).body), "e");
  EXPECT_EQ(text(serve_app_request(bundle, "appshell://localhost/bad%FF.txt", kAppOrigin).body), "r");
  EXPECT_EQ(text(serve_app_request(bundle, "appshell://localhost/bad\xFF.txt", kAppOrigin).body), "r");
  // A lone lead byte becomes U+FFFD too, so this misses and gets the start page.
  const HttpResponse fallback = serve_app_request(bundle, "appshell://localhost/caf%C3.txt", kAppOrigin);
  EXPECT_EQ(text(fallback.body), "<p>x");
  EXPECT_EQ(fallback.headers, headers("text/html"));
}

TEST(ServeAppRequest, TheOriginTextIsTheWebViewsOrigin) {
  const AssetBundle bundle = serving_bundle().bundle();
  // A start page of a data URL has the origin "null": every URL is then the empty path.
  const HttpResponse response = serve_app_request(bundle, "appshell://localhost/assets/index-BV6efl50.js", "null");
  EXPECT_EQ(response.status, 200);
  // The origin header echoes "null" exactly as given, while the type is that of the start page the
  // request fell back to.
  EXPECT_EQ(response.headers, headers("text/html", "null"));
  EXPECT_EQ(response.body, *bundle.get_asset("/index.html"));
  // An origin text that cannot stand in a header gives the 500 answer.
  const HttpResponse bad = serve_app_request(bundle, "appshell://local\nhost/x", "appshell://local\nhost");
  EXPECT_EQ(bad.status, 500);
  // This failure answer carries only Content-Type, because the origin text is the value that could
  // not be placed in a header.
  EXPECT_EQ(bad.headers, (HeaderList{{"Content-Type", "text/plain"}}));
  EXPECT_THAT(text(bad.body), testing::HasSubstr("invalid header value"));
}

// Each answer's body must be its own copy. Writing into the first one leaves the bundle entry
// unchanged, and so the second answer too.
TEST(ServeAppRequest, EachAnswerOwnsAFreshBody) {
  const AssetBundle bundle = serving_bundle().bundle();
  HttpResponse first = serve_app_request(bundle, "appshell://localhost/", kAppOrigin);
  first.body.assign(3, 'x');
  const HttpResponse second = serve_app_request(bundle, "appshell://localhost/", kAppOrigin);
  EXPECT_EQ(second.body, *bundle.get_asset("/index.html"));
}

// Tests request_path alone, without a bundle. The cases fix an order: the query goes, the leading
// "/" goes, and an empty result becomes "index.html", all before one trailing "/" is dropped. That
// is why "/" and "/?q" give "index.html" while "//" gives the empty path.
TEST(RequestPath, FollowsTheSteps) {
  using serving::request_path;
  EXPECT_EQ(request_path("appshell://localhost", kAppOrigin), "index.html");
  EXPECT_EQ(request_path("appshell://localhost/", kAppOrigin), "index.html");
  EXPECT_EQ(request_path("appshell://localhost//", kAppOrigin), "");  // "/" left, then one "/" dropped
  EXPECT_EQ(request_path("appshell://localhost/?q", kAppOrigin), "index.html");
  EXPECT_EQ(request_path("appshell://localhost/a/b//", kAppOrigin), "a/b/");
  // Slashes that come from decoding are kept as they are.
  EXPECT_EQ(request_path("appshell://localhost/%2F%2Fx", kAppOrigin), "//x");
  EXPECT_EQ(request_path("appshell://localhost/%", kAppOrigin), "%");
  EXPECT_EQ(request_path("appshell://localhost/%4", kAppOrigin), "%4");
  EXPECT_EQ(request_path("appshell://localhost/%41%", kAppOrigin), "A%");
  EXPECT_EQ(request_path("appshell://localhost.evil/x", kAppOrigin), ".evil/x");
  EXPECT_EQ(request_path("appshell://other/x", kAppOrigin), "index.html");
  // A URL that does not start with the origin, including the empty one, reads as the empty path
  // and so as the start page.
  EXPECT_EQ(request_path("", kAppOrigin), "index.html");
}

// Two hex digits in either case make a byte. Anything else leaves the "%" as written and moves on
// one character, so "%%41" keeps the first "%" and decodes "%41".
TEST(PercentDecode, LeavesMalformedEscapes) {
  using serving::percent_decode;
  EXPECT_EQ(percent_decode("%2D%2d"), "--");
  EXPECT_EQ(percent_decode("a%zz"), "a%zz");
  EXPECT_EQ(percent_decode("%%41"), "%A");
  EXPECT_EQ(percent_decode("%4"), "%4");
  EXPECT_EQ(percent_decode("%"), "%");
  EXPECT_EQ(percent_decode("a+b"), "a+b");
  // The expected string is built with an explicit length, because a plain literal would end at the
  // NUL byte.
  EXPECT_EQ(percent_decode("%00"), std::string("\0", 1));
}

// Bad input is replaced per maximal invalid subpart. A well-begun sequence that is cut off becomes
// one U+FFFD. Bytes that cannot continue a valid sequence, as in the overlong, surrogate and
// out-of-range forms, each get their own replacement.
TEST(Utf8Lossy, ReplacesEachMaximalInvalidSubpart) {
  using serving::utf8_lossy;
  EXPECT_EQ(utf8_lossy("plain"), "plain");
  EXPECT_EQ(utf8_lossy("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB2"), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB2");
  EXPECT_EQ(utf8_lossy("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(utf8_lossy("\xE2\x82"), "\xEF\xBF\xBD");            // a truncated sequence is one
  EXPECT_EQ(utf8_lossy("\xE2\x82x"), "\xEF\xBF\xBDx");
  EXPECT_EQ(utf8_lossy("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");  // an overlong form: each byte
  EXPECT_EQ(utf8_lossy("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // a surrogate
  EXPECT_EQ(utf8_lossy("\xF4\x90\x80\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // above U+10FFFF
  // The second string puts its invalid byte after more than eight valid bytes, so the byte is
  // found past the first eight.
  EXPECT_TRUE(serving::is_valid_utf8("only ascii, long enough to take the eight-byte path"));
  EXPECT_FALSE(serving::is_valid_utf8("eight-byte path then \xFF"));
}

// Only the text after the last dot counts, and it is matched case-sensitively. A path with no dot
// is taken whole. Anything not in the list gets text/html, including an empty ending, a multi-part
// one, or one with a "/" after the dot.
TEST(ContentTypeForEnding, UsesThePartAfterTheLastDot) {
  using serving::content_type_for_ending;
  const std::pair<const char*, const char*> table[] = {
      {"a.js", "text/javascript"},    {"a.mjs", "text/javascript"},       {"a.css", "text/css"},
      {"a.less", "text/css"},         {"a.sass", "text/css"},             {"a.styl", "text/css"},
      {"a.csv", "text/csv"},          {"a.html", "text/html"},            {"a.ico", "image/vnd.microsoft.icon"},
      {"a.json", "application/json"}, {"a.jsonld", "application/ld+json"}, {"a.mp4", "video/mp4"},
      {"a.rtf", "application/rtf"},   {"a.svg", "image/svg+xml"},         {"a.txt", "text/plain"},
      {"a.bin", "application/octet-stream"}, {"a.webmanifest", "text/html"}, {"a.JS", "text/html"},
      {"js", "text/javascript"},      {"a.b/c", "text/html"},             {"a.tar.gz", "text/html"},
      {"a.", "text/html"},
  };
  for (const auto& [path, type] : table) EXPECT_EQ(content_type_for_ending(path), type) << path;
}

}  // namespace
}  // namespace appshell::context
