// The shell module's address rule and its hand-over to the system's opener.
#include "shell/modules/shell.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/shell/modules/module_test_call.h"

namespace appshell::shell {
namespace {

using windowshell::RunOn;

namespace fs = std::filesystem;

// One row of the rule table: an address and whether passes_open_rule must accept it.
struct RuleCase {
  std::string address;
  bool passes;
};

const RuleCase kRuleCases[] = {
    {"https://example.com/path?q=1", true},
    {"http://a.b", true},
    {"https://ab", true},
    {"https://a", false},          // the word character needs one more character after it
    {"https://", false},
    {"https://-x.example", false},  // no word character right after the scheme
    {"https:///x", false},
    {"https://ex ample", true},     // "." takes a space
    {"mailto:ab@example.com", true},
    {"mailto:a", false},           // a single character after the scheme
    {"mailto:", false},
    {"tel:004912345", true},
    {"tel:+4912345", false},       // the plus sign is no word character
    {"HTTPS://example.com", false},  // the rule is case-sensitive
    {" https://example.com", false},
    {"ftp://example.com", false},
    {"file:///etc/passwd", false},
    {"javascript:alert(1)", false},
    {"httpss://example.com", false},
    {"", false},
    {"https://a\nb", false},       // "." takes no line terminator
    {"https://a\rb", false},
    {"https://ab\n", true},
    {"https://a\xE2\x80\xA8", false},  // U+2028 is a line terminator too
    {"https://a\xC3\xA9", true},        // any other character is fine
};

// Every row is checked even after a failure, and the streamed address names the row that
// disagreed.
TEST(ShellOpenRule, MatchesTheRuleOnEveryAddressOfTheTable) {
  for (const RuleCase& c : kRuleCases) {
    EXPECT_EQ(passes_open_rule(c.address), c.passes) << "address: " << c.address;
  }
}

// Compares passes_open_rule with std::regex built from kShellOpenRule in ECMAScript syntax.
// regex_search is used so that only the ^ anchor fixes the start, as in the rule itself.
TEST(ShellOpenRule, AgreesWithTheRegularExpressionOnAsciiAddresses) {
  const std::regex rule(std::string(kShellOpenRule), std::regex::ECMAScript);
  for (const RuleCase& c : kRuleCases) {
    // Skips each row holding CR, LF or one of the bytes 0x80, 0xC3 or 0xE2, which covers both
    // line-terminator rows and every multibyte row, so only ASCII addresses are compared.
    if (c.address.find_first_of("\r\n\x80\xC3\xE2") != std::string::npos) continue;
    EXPECT_EQ(passes_open_rule(c.address), std::regex_search(c.address, rule)) << "address: " << c.address;
  }
}

// The whole text is fixed, and the rule is quoted exactly as kShellOpenRule spells it.
TEST(ShellOpenRule, ViolationTextNamesPositionZeroAndTheRule) {
  EXPECT_EQ(open_rule_violation_text(),
            R"(invalid value at position 0: the address must match ^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)");
}

// One call of open_address_argument: the JSON arguments, the address expected back (none when
// refused), and a part of the error text expected on refusal.
struct ArgumentCase {
  nlohmann::json args;
  std::optional<std::string> address;  // none: refused
  std::string error_part;
};

TEST(ShellOpenArguments, TakesPathAndRefusesAChosenProgram) {
  // Per the rows, "with" is tolerated only when null; a named program, a missing "path" or a
  // non-text "path" is refused.
  const ArgumentCase cases[] = {
      {{{"path", "https://example.com"}}, "https://example.com", ""},
      {{{"path", "https://example.com"}, {"with", nullptr}}, "https://example.com", ""},
      {{{"path", "https://example.com"}, {"with", "firefox"}}, std::nullopt, "argument `with`"},
      {nlohmann::json::object(), std::nullopt, "missing argument `path`"},
      {{{"path", 42}}, std::nullopt, "argument `path`"},
  };
  for (const ArgumentCase& c : cases) {
    // Result acts as a value-or-error: ok() tells which, * gives the address and error() gives the
    // text.
    Result<std::string> address = open_address_argument(c.args);
    if (c.address) {
      ASSERT_TRUE(address.ok()) << c.args.dump() << ": " << address.error();
      EXPECT_EQ(*address, *c.address);
    } else {
      ASSERT_FALSE(address.ok()) << c.args.dump();
      EXPECT_THAT(address.error(), ::testing::HasSubstr(c.error_part));
    }
  }
}

// A stand-in for the system's opener that records what it receives.
class FakeOpener : public ::testing::Test {
 protected:
  // Each test gets its own folder named from the process id and the test name, so concurrent runs
  // and separate tests never share a script or output file.
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("module_shell_test." + std::to_string(::getpid()) + "." +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  // remove_all takes the script, the output file and the folder away after every test.
  void TearDown() override { fs::remove_all(dir_); }

  // An opener script with `body`; $OUT is where it may write.
  std::string opener(const std::string& body) {
    // Each call overwrites the same script file, so only the opener made last in a test exists on
    // disk.
    const fs::path script = dir_ / "opener";
    // The output path is pasted between single quotes as the script's OUT variable, which works
    // while the folder path contains no single quote.
    std::ofstream(script) << "#!/bin/sh\nOUT='" << out().string() << "'\n" << body << "\n";
    // owner_all gives the owner execute permission, which starting the script directly requires.
    fs::permissions(script, fs::perms::owner_all);
    return script.string();
  }
  // Writes each argument followed by a NUL, so the exact arguments can be read back.
  std::string recording_opener() { return opener("printf '%s\\0' \"$@\" > \"$OUT\""); }

  // The file the opener writes; if it is absent, the opener never ran.
  fs::path out() const { return dir_ / "out"; }
  // Reads the file as raw bytes and splits at NUL, one element per NUL-terminated argument, so
  // "a\0b c\0" reads as {"a", "b c"}. A missing or empty file reads as no arguments.
  std::vector<std::string> recorded_arguments() const {
    std::ifstream in(out(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::vector<std::string> arguments;
    std::string argument;
    while (std::getline(bytes, argument, '\0')) arguments.push_back(argument);
    return arguments;
  }

  fs::path dir_;
};

// One recording opener is made and reused for all three addresses.
TEST_F(FakeOpener, ReceivesTheAddressAsItsOneArgument) {
  // Holds a plain address, one with a query and a space, and one full of shell syntax.
  const std::string addresses[] = {
      "https://example.com/",
      "mailto:someone@example.com?subject=a b",
      // Text that a shell would act on must reach the opener as it is.
      "https://example.com/x;touch '$HOME/pwned' $(id) `id` | cat && echo \"q\" > /tmp/x",
  };
  const std::string program = recording_opener();
  for (const std::string& address : addresses) {
    // Removing the record before each call keeps a previous address's record from satisfying the
    // next check.
    fs::remove(out());
    Result<void> opened = open_address(program, address);
    ASSERT_TRUE(opened.ok()) << opened.error();
    // ElementsAre(address) demands exactly one argument equal to the whole address, so spaces were
    // not split and quotes, substitutions and operators were not interpreted.
    EXPECT_THAT(recorded_arguments(), ::testing::ElementsAre(address));
  }
}

TEST_F(FakeOpener, IsNotStartedForAnAddressThatFailsTheRule) {
  const std::string program = recording_opener();
  // Each address fails a different part of the rule: "+" is no word character, "mailto:a" leaves
  // nothing for ".+", and "file:" is no allowed scheme.
  for (const char* address : {"tel:+4912345", "mailto:a", "file:///etc/passwd"}) {
    Result<void> opened = open_address(program, address);
    ASSERT_FALSE(opened.ok()) << address;
    // The refusal text is exactly the violation text, with nothing added.
    EXPECT_EQ(opened.error(), open_rule_violation_text());
  }
  // Checked once after all three refusals: no output file means open_address refused before
  // starting the program each time.
  EXPECT_FALSE(fs::exists(out()));
}

TEST_F(FakeOpener, FailuresOfTheOpenerAreErrors) {
  // A non-zero exit status is reported as an error that names the status.
  Result<void> failing = open_address(opener("exit 3"), "https://example.com");
  ASSERT_FALSE(failing.ok());
  EXPECT_THAT(failing.error(), ::testing::HasSubstr("exited with status 3"));

  // A program path that does not exist fails to start, and the expected text carries the system's
  // message and number for ENOENT.
  Result<void> missing = open_address((dir_ / "no-such-opener").string(), "https://example.com");
  ASSERT_FALSE(missing.ok());
  EXPECT_THAT(missing.error(), ::testing::HasSubstr("No such file or directory (os error 2)"));
}

TEST_F(FakeOpener, GetsNoneOfTheShellsOwnDescriptors) {
  // open returns the lowest free descriptor, so with 0 to 2 already open it is at least 3, a
  // number the opener would hold if descriptors were inherited.
  const int inherited = ::open("/dev/null", O_RDONLY);  // no O_CLOEXEC on purpose
  ASSERT_GE(inherited, 3);
  // $$ is the script's own process, so /proc/$$/fd lists the descriptors the started program
  // holds; this is a Linux path.
  const std::string program = opener("ls /proc/$$/fd > \"$OUT\"");
  // The descriptor stays open until open_address has returned, so it was open for the whole start.
  ASSERT_TRUE(open_address(program, "https://example.com").ok());
  ::close(inherited);
  std::ifstream in(out());
  std::vector<std::string> descriptors;
  for (std::string line; std::getline(in, line);) descriptors.push_back(line);
  // The extra descriptor must be missing from the opener's list.
  EXPECT_THAT(descriptors, ::testing::Not(::testing::Contains(std::to_string(inherited))));
  // Standard input, output and error must still be present, so the child is not started with those
  // closed.
  EXPECT_THAT(descriptors, ::testing::IsSupersetOf({"0", "1", "2"}));
}

TEST_F(FakeOpener, ModuleAnswersOpenAndLeavesOtherCommandsUnknown) {
  // The module is built from the opener program and the page script; name and script come back as
  // given.
  windowshell::Module module = make_shell_module({recording_opener(), "script"});
  EXPECT_EQ(module.name, "shell");
  EXPECT_EQ(module.page_script, "script");

  testing::CapturedCall taken;
  // open is handled inline and, once the opener has run, resolves with null.
  ASSERT_EQ(taken.run(module, "open", {{"path", "https://example.com/a"}}), RunOn::Inline);
  EXPECT_TRUE(testing::resolved_with(taken.wait(), nullptr));
  EXPECT_THAT(recorded_arguments(), ::testing::ElementsAre("https://example.com/a"));

  testing::CapturedCall refused;
  // A refused address is also handled inline, and the rejection carries the plain violation text.
  ASSERT_EQ(refused.run(module, "open", {{"path", "tel:+441234"}}), RunOn::Inline);
  EXPECT_EQ(testing::rejection_text(refused.wait()), open_rule_violation_text());

  // run returns nullopt for each of these names instead of a RunOn value, meaning the module takes
  // none of them even with a program argument.
  for (const char* command : {"execute", "spawn", "kill", "stdin_write"}) {
    testing::CapturedCall unknown;
    EXPECT_EQ(unknown.run(module, command, {{"program", "sh"}}), std::nullopt) << command;
  }
}

}  // namespace
}  // namespace appshell::shell
