// The minisign check against signatures made by the real minisign tool, and
// against each way a key or a signature file can be damaged.
#include "shell/modules/update_signature.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/shell/modules/update_test_support.h"

namespace appshell::shell {
namespace {

using namespace testing;

// These are the exact messages the verifier returns; the tests below compare them whole.
constexpr char kVerificationFailed[] = "The signature verification failed";
constexpr char kInvalidEncoding[] = "Invalid encoding in minisign data";
constexpr char kUnsupported[] = "This signature algorithm is not supported by this implementation";

// Splits on '\n' without keeping it. A final line with no newline is kept, and a trailing newline
// adds no empty line, so join_lines restores a file that ended in a newline.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::string join_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::string from_base64(const std::string& text) {
  // A buffer as long as the base64 text is always enough, since decoded output is shorter; the
  // result is cut to the length the decoder reports.
  std::string bytes(text.size(), '\0');
  std::size_t length = 0;
  sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(), nullptr,
                    &length, nullptr, sodium_base64_VARIANT_ORIGINAL);
  bytes.resize(length);
  return bytes;
}

// Changes the decoded bytes of a base64 line and writes it back.
std::string edit_base64_line(const std::string& line, const std::function<void(std::string&)>& edit) {
  std::string bytes = from_base64(line);
  edit(bytes);
  return to_base64(bytes);
}

class UpdateSignature : public ::testing::Test {
 protected:
  // Keys and archive are made once for the whole suite. folder_ is created here and deleted in
  // TearDownTestSuite, so the files last across every test.
  static void SetUpTestSuite() {
    folder_ = new TempFolder();
    for (const char* name : {"release", "other"}) {
      const fs::path base = folder_->path() / name;
      // -W makes keys without a password, so signing later needs no input.
      ASSERT_EQ(run_tool({"minisign", "-G", "-W", "-q", "-p", base.string() + ".pub", "-s", base.string() + ".key"}), 0);
    }
    archive_ = "a gzip archive stands here\n";
    // 4096 bytes are appended after the text prefix, so the archive has binary content.
    for (int i = 0; i < 4096; ++i) archive_ += static_cast<char>(i * 31 % 251);
    write_whole(folder_->path() / "archive.tar.gz", archive_);
  }
  static void TearDownTestSuite() { delete folder_; }

  static std::string public_key(const char* name = "release") {
    return read_whole(folder_->path() / (std::string(name) + ".pub"));
  }

  // The signature file the real tool writes for the archive.
  static std::string sign(bool legacy, const char* key = "release") {
    const fs::path archive = folder_->path() / "archive.tar.gz";
    const fs::path signature = folder_->path() / "archive.minisig";
    std::vector<std::string> argv{"minisign", "-S",  "-s", (folder_->path() / (std::string(key) + ".key")).string(),
                                  "-m",       archive.string(), "-x", signature.string(), "-t", "release 3.57.4"};
    if (legacy) argv.push_back("-l");
    EXPECT_EQ(run_tool(argv), 0);
    return read_whole(signature);
  }

  static Result<void> verify(const std::string& archive, const std::string& signature_file,
                             const std::string& key_file = public_key()) {
    // Both files are passed as base64 of their whole text, the same form used by the test that
    // feeds settings text straight to verify_update_signature.
    return verify_update_signature(bytes_of(archive), to_base64(signature_file), to_base64(key_file));
  }

  static inline TempFolder* folder_ = nullptr;
  static inline std::string archive_;
};

TEST_F(UpdateSignature, GoodSignaturesOfBothAlgorithmsVerify) {
  for (const bool legacy : {false, true}) {
    const std::string signature = sign(legacy);
    EXPECT_EQ(from_base64(split_lines(signature)[1]).substr(0, 2), legacy ? "Ed" : "ED");
    const Result<void> checked = verify(archive_, signature);
    EXPECT_TRUE(checked.ok()) << "legacy " << legacy << ": " << checked.error();
  }
}

TEST_F(UpdateSignature, APublicKeyWithAnUpperCaseSecondLetterIsAccepted) {
  std::vector<std::string> key = split_lines(public_key());
  // Only the key's second algorithm byte changes, to 'D'; the key material stays the same, so the
  // prehashed signature must still verify.
  key[1] = edit_base64_line(key[1], [](std::string& bytes) { bytes[1] = 'D'; });
  EXPECT_TRUE(verify(archive_, sign(false), join_lines(key)).ok());
}

// Each damage to the archive or to a signed part fails, for both algorithms.
TEST_F(UpdateSignature, AnyFlippedSignedByteFailsTheVerification) {
  const std::vector<std::pair<const char*, std::function<void(std::string&, std::vector<std::string>&)>>> damages{
      {"archive first byte", [](std::string& archive, auto&) { archive[0] ^= 1; }},
      {"archive last byte", [](std::string& archive, auto&) { archive.back() ^= 0x80; }},
      {"archive one byte longer", [](std::string& archive, auto&) { archive += '\0'; }},
      {"signature",
       [](std::string&, std::vector<std::string>& lines) {
         // Byte 40 lies past the two algorithm bytes and eight key-id bytes, inside the signature
         // itself. The key id still matches, so the result is a verification failure.
         lines[1] = edit_base64_line(lines[1], [](std::string& bytes) { bytes[40] ^= 1; });
       }},
      {"trusted comment", [](std::string&, std::vector<std::string>& lines) { lines[2].back() ^= 1; }},
      {"trusted comment longer", [](std::string&, std::vector<std::string>& lines) { lines[2] += " "; }},
      {"global signature",
       [](std::string&, std::vector<std::string>& lines) {
         lines[3] = edit_base64_line(lines[3], [](std::string& bytes) { bytes[5] ^= 0x10; });
       }},
  };
  for (const bool legacy : {false, true}) {
    const std::string signature = sign(legacy);
    for (const auto& [name, damage] : damages) {
      std::string archive = archive_;
      std::vector<std::string> lines = split_lines(signature);
      damage(archive, lines);
      const Result<void> checked = verify(archive, join_lines(lines));
      ASSERT_FALSE(checked.ok()) << name;
      EXPECT_EQ(checked.error(), kVerificationFailed) << name << ", legacy " << legacy;
    }
  }
}

TEST_F(UpdateSignature, AnotherKeysSignatureNamesTheDifferentKey) {
  const Result<void> checked = verify(archive_, sign(false, "other"));
  ASSERT_FALSE(checked.ok());
  EXPECT_EQ(checked.error(), "The signature was created with a different key than the one provided");
}

// A key id that matches but a key that does not still fails the verification.
TEST_F(UpdateSignature, AForeignKeyUnderTheSameIdFailsTheVerification) {
  std::vector<std::string> key = split_lines(public_key("other"));
  // Bytes 2 to 9 of the key line are the key id. Copying the release id into the other key gets
  // past the id comparison, so the failure must come from the key itself.
  const std::string release_id = from_base64(split_lines(public_key())[1]).substr(2, 8);
  key[1] = edit_base64_line(key[1], [&](std::string& bytes) { bytes.replace(2, 8, release_id); });
  const Result<void> checked = verify(archive_, sign(false), join_lines(key));
  ASSERT_FALSE(checked.ok());
  EXPECT_EQ(checked.error(), kVerificationFailed);
}

struct Malformed {
  const char* name;
  bool in_key;  // the public-key file is damaged, else the signature file
  std::function<void(std::vector<std::string>&)> damage;
  const char* message;
};

TEST_F(UpdateSignature, MalformedFilesGiveTheirMessages) {
  // Decodes the line, grows or shrinks it by change bytes (padding with 'x'), then re-encodes it;
  // e.g. change -1 drops the last byte.
  auto resize_line = [](std::size_t line, int change) {
    return [=](std::vector<std::string>& lines) {
      lines[line] = edit_base64_line(lines[line], [&](std::string& bytes) {
        bytes.resize(static_cast<std::size_t>(static_cast<int>(bytes.size()) + change), 'x');
      });
    };
  };
  // Overwrites the first two decoded bytes, which name the algorithm.
  auto set_algorithm = [](std::size_t line, const char* algorithm) {
    return [=](std::vector<std::string>& lines) {
      lines[line] = edit_base64_line(lines[line], [&](std::string& bytes) { bytes.replace(0, 2, algorithm); });
    };
  };
  // "ed" is refused just like "Xd": the case of the second letter may vary (see the upper-case
  // test above), but a lower-case first letter is unsupported.
  const std::vector<Malformed> cases{
      {"key of one line", true, [](auto& lines) { lines.resize(1); }, kInvalidEncoding},
      {"key line one byte short", true, resize_line(1, -1), kInvalidEncoding},
      {"key line one byte long", true, resize_line(1, 1), kInvalidEncoding},
      {"key line not base64", true, [](auto& lines) { lines[1][3] = '*'; }, kInvalidEncoding},
      {"key algorithm Xd", true, set_algorithm(1, "Xd"), kUnsupported},
      {"key algorithm ed", true, set_algorithm(1, "ed"), kUnsupported},
      {"signature of three lines", false, [](auto& lines) { lines.resize(3); }, kInvalidEncoding},
      {"signature line one byte short", false, resize_line(1, -1), kInvalidEncoding},
      {"signature line one byte long", false, resize_line(1, 1), kInvalidEncoding},
      {"signature line not base64", false, [](auto& lines) { lines[1][0] = '!'; }, kInvalidEncoding},
      {"no trusted-comment prefix", false, [](auto& lines) { lines[2].replace(0, 17, "trusted comment "); },
       kInvalidEncoding},
      {"global signature short", false, resize_line(3, -1), kInvalidEncoding},
      {"global signature not base64", false, [](auto& lines) { lines[3] = "=" + lines[3]; }, kInvalidEncoding},
      {"signature algorithm Xd", false, set_algorithm(1, "Xd"), kUnsupported},
      {"signature algorithm ed", false, set_algorithm(1, "ed"), kUnsupported},
  };
  // One signature is reused, but each case starts from fresh copies of both files, so damage never
  // piles up.
  const std::string signature = sign(false);
  for (const Malformed& c : cases) {
    std::vector<std::string> key = split_lines(public_key());
    std::vector<std::string> lines = split_lines(signature);
    c.damage(c.in_key ? key : lines);
    const Result<void> checked = verify(archive_, join_lines(lines), join_lines(key));
    ASSERT_FALSE(checked.ok()) << c.name;
    EXPECT_EQ(checked.error(), c.message) << c.name;
  }
}

TEST_F(UpdateSignature, SettingsThatAreNotBase64GiveTheDecodersMessage) {
  const std::string signature = to_base64(sign(false));
  const std::string key = to_base64(public_key());
  // The settings text itself is bad base64 here, so the base64 decoder fails before any minisign
  // parsing.
  for (const auto& [name, signature_text, key_text] : std::vector<std::tuple<const char*, std::string, std::string>>{
           {"signature with a stray symbol", "*" + signature, key},
           {"signature cut inside a quartet", signature.substr(0, signature.size() - 1), key},
           {"key with a stray symbol", signature, key + "%"},
           {"key without its padding", signature, "abc"}}) {
    const Result<void> checked = verify_update_signature(bytes_of(archive_), signature_text, key_text);
    ASSERT_FALSE(checked.ok()) << name;
    EXPECT_EQ(checked.error(), "Invalid symbol or padding in base64 text") << name;
  }
}

TEST_F(UpdateSignature, ASignatureThatIsNotUtf8TextNamesItself) {
  std::string file = sign(false);
  // 0xff never occurs in UTF-8, so the decoded signature file is not valid text.
  file[0] = '\xff';
  const std::string text = to_base64(file);
  const Result<void> checked = verify_update_signature(bytes_of(archive_), text, to_base64(public_key()));
  ASSERT_FALSE(checked.ok());
  // The message quotes the base64 text exactly as it was given.
  EXPECT_NE(checked.error().find(text), std::string::npos) << checked.error();
  EXPECT_NE(checked.error().find("cannot be decoded as base64 text"), std::string::npos);
  EXPECT_NE(checked.error().find("signature file"), std::string::npos);
}

TEST_F(UpdateSignature, AnEmptyArchiveFailsTheVerification) {
  // An empty archive checked against a signature of other bytes gives the usual verification
  // failure, not an encoding error.
  const Result<void> checked = verify("", sign(false));
  ASSERT_FALSE(checked.ok());
  EXPECT_EQ(checked.error(), kVerificationFailed);
}

}  // namespace
}  // namespace appshell::shell
