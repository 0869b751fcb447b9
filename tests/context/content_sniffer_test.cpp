// The content sniffer on real file headers (tests/context/data/sniff, made by
// tests/context/data/make_sniff_fixtures.sh).
#include "context/content_sniffer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace appshell::context {
namespace {

// Reads the whole file as bytes and then keeps at most limit of them; the default npos keeps all.
// A file that cannot be opened gives an empty string rather than an error.
std::string read_file(const std::filesystem::path& path, std::size_t limit = std::string::npos) {
  std::ifstream in(path, std::ios::binary);
  std::string data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return limit < data.size() ? data.substr(0, limit) : data;
}

std::optional<std::string_view> sniff_file(const char* name) {
  // Static so the bytes handed to sniff_content_type outlive this function; each call replaces the
  // previous file's bytes, so a result should be used before the next call.
  static std::string keep;
  keep = read_file(std::filesystem::path(APPSHELL_TEST_DATA_DIR) / "sniff" / name);
  // An empty read means the fixture is missing, and naming the file here tells that apart from a
  // sniffing failure.
  EXPECT_FALSE(keep.empty()) << name;
  return sniff_content_type(keep);
}

TEST(ContentSniffer, RecognisesRealFiles) {
  const std::pair<const char*, const char*> table[] = {
      {"image.png", "image/png"},
      {"image.jpg", "image/jpeg"},
      {"image.gif", "image/gif"},
      {"image.webp", "image/webp"},
      {"image.bmp", "image/bmp"},
      {"image.ico", "image/vnd.microsoft.icon"},
      {"image.tiff", "image/tiff"},
      {"audio-id3.mp3", "audio/mpeg"},
      {"audio-frames.mp3", "audio/mpeg"},
      {"video.mp4", "video/mp4"},
      {"video.webm", "video/webm"},
      {"video.mkv", "video/x-matroska"},
      {"font.woff", "application/font-woff"},
      {"font.woff2", "application/font-woff"},
      {"font.ttf", "application/font-sfnt"},
      {"font.eot", "application/octet-stream"},
      {"archive.zip", "application/zip"},
      {"archive.gz", "application/gzip"},
      {"archive.bz2", "application/x-bzip2"},
      {"archive.xz", "application/x-xz"},
      {"archive.tar", "application/x-tar"},
      {"document.pdf", "application/pdf"},
      {"module.wasm", "application/wasm"},
      {"page.html", "text/html"},
      {"config.xml", "text/xml"},
  };
  for (const auto& [file, type] : table) {
    const auto sniffed = sniff_file(file);
    // ASSERT ends this test at the first unrecognised file, because the next line dereferences the
    // result.
    ASSERT_TRUE(sniffed.has_value()) << file;
    EXPECT_EQ(*sniffed, type) << file;
  }
}

TEST(ContentSniffer, TarNeedsItsMagicWithTheNul) {
  // Puts the magic at offset 257 after 257 filler bytes and follows it with 300 non-NUL bytes, so
  // no NUL beyond the magic itself can complete a match.
  const auto at_257 = [](std::string_view magic) {
    std::string body(257, 'a');
    body += magic;
    return body + std::string(300, 'b');
  };
  // The literal is split so the escape stays a single NUL instead of absorbing the zeros; the
  // explicit length of 8 keeps the embedded NULs, which a view built from a plain pointer would
  // cut off.
  EXPECT_EQ(sniff_content_type(at_257(std::string_view("ustar\0" "00", 8))), "application/x-tar");
  EXPECT_EQ(sniff_content_type(at_257(std::string_view("ustar  \0", 8))), "application/x-tar");
  // Each of these lacks a NUL where the tar magic needs one; for instance "ustar " is followed by
  // filler. So none is taken as tar.
  for (const char* text : {"ustar ", "ustar  x", "ustar", "ustar  "}) {
    EXPECT_EQ(sniff_content_type(at_257(text)), std::nullopt) << '"' << text << '"';
  }
}

TEST(ContentSniffer, RecognisesThisProgram) {
  // On Linux /proc/self/exe is the running test binary, and its first 4096 bytes are enough for
  // the header check.
  const std::string head = read_file("/proc/self/exe", 4096);
  EXPECT_EQ(sniff_content_type(head), "application/x-executable");
}

TEST(ContentSniffer, NeverClaimsScriptsStyleSheetsJsonOrSvg) {
  for (const char* file : {"script.js", "style.css", "data.json", "image.svg"}) {
    EXPECT_EQ(sniff_file(file), std::nullopt) << file;
  }
  // Short text that begins like a binary signature, such as BM, MZ, ID3, RIFF, PK or GIF8, must
  // not be claimed, and neither may empty or blank input.
  for (const char* text : {"", " ", "export default 1;", "import x from './a.js';", "\"use strict\";",
                           "(function(){})();", "/*! licence */", "@charset \"utf-8\";", ".a{color:red}",
                           "BM is a word", "MZ=1", "ID3=3", "RIFF is text", "PK is text", "GIF8", "<svg></svg>",
                           "<Paragraph>", "<br/>", "<html", "<!--x-->", "#!/usr/bin/env node"}) {
    EXPECT_EQ(sniff_content_type(std::string_view(text)), std::nullopt) << '"' << text << '"';
  }
}

TEST(ContentSniffer, HtmlPatternsNeedASpaceOrAngleBracketAfterThem) {
  // Matching ignores case and leading space, tab, CR, LF and FF bytes, and each pattern must be
  // followed by a space or '>'; the comment opener follows the same rule.
  for (const char* text : {"<!DOCTYPE html>", "<!doctype HTML >", "<html>", "<HTML lang=\"en\">", "<head>", "<script>",
                           "<iframe >", "<h1>", "<div>", "<font>", "<table>", "<a href=\"x\">", "<style>", "<title>",
                           "<b>", "<body>", "<br>", "<p>", "<!-- comment -->", "  \t\r\n\f<p>",
                           "\xEF\xBB\xBF<!DOCTYPE html>"}) {
    EXPECT_EQ(sniff_content_type(std::string_view(text)), "text/html") << '"' << text << '"';
  }
  // "<p" followed by a newline fails because a newline does not end a pattern, "x<html>" fails
  // because text comes before it, and "<pre>" and "<h2>" fail because they are not patterns.
  for (const char* text : {"<htmlx>", "<p\n>", "<pre>", "<!DOCTYPE svg>", "<bodyx>", "x<html>", "<h2>"}) {
    EXPECT_EQ(sniff_content_type(std::string_view(text)), std::nullopt) << '"' << text << '"';
  }
  // After leading whitespace the XML declaration decides the type, so the SVG element that follows
  // does not stop a text/xml answer.
  EXPECT_EQ(sniff_content_type(std::string_view("\n <?xml version=\"1.0\"?><svg/>")), "text/xml");
}

TEST(ContentSniffer, ShortInputIsSafe) {
  // For each length from 0 to 15 only the absence of a crash is checked; the results are thrown
  // away.
  for (std::size_t n = 0; n < 16; ++n) {
    const std::string zeros(n, '\0');
    const std::string ff(n, '\xFF');
    (void)sniff_content_type(zeros);
    (void)sniff_content_type(ff);
  }
  EXPECT_EQ(sniff_content_type(std::string_view("\x89PNG")), std::nullopt);
  // Eleven bytes stop one byte short of the full WEBP tag, and a cut-off tag is not matched.
  EXPECT_EQ(sniff_content_type(std::string_view("RIFF\0\0\0\0WEB", 11)), std::nullopt);
}

}  // namespace
}  // namespace appshell::context
