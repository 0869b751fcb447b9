// The os module's facts: the version text, the locale, the page script and the commands.
#include "shell/modules/os.h"

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <map>

#include "tests/shell/modules/module_test_call.h"
#include "windowshell/target_platform.h"

namespace appshell::shell {
namespace {

using windowshell::RunOn;

namespace fs = std::filesystem;

OsFacts macos_facts(std::string version) {
  const windowshell::TargetPlatform& mac = windowshell::macos_platform();
  return {std::string(mac.eol),  std::string(mac.os_type), std::string(mac.platform), std::string(mac.family),
          std::move(version),    std::string(mac.arch),    std::string(mac.exe_extension)};
}

TEST(OsRelease, ReadsAValueInEachQuotingForm) {
  struct Case {
    std::string text;
    std::optional<std::string> version;
  };
  const Case cases[] = {
      {"NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n", "12"},
      {"VERSION_ID=12", "12"},
      {"VERSION_ID='22.04'\n", "22.04"},
      {"# VERSION_ID=1\nVERSION_ID=\"a\\\"b\"\n", "a\"b"},
      {"VERSION_ID_LIKE=9\nID=x\n", std::nullopt},
      {"  VERSION_ID = 3.1 \r\n", "3.1"},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(os_release_value(c.text, "VERSION_ID"), c.version) << c.text;
  }
}

class VersionFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("module_os_test." + std::to_string(::getpid()));
    fs::create_directories(dir_);
    sources_.os_release_path = (dir_ / "etc-os-release").string();
    sources_.fallback_os_release_path = (dir_ / "lib-os-release").string();
  }
  void TearDown() override { fs::remove_all(dir_); }
  void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

  fs::path dir_;
  OsVersionSources sources_;
};

TEST_F(VersionFiles, TriesEachSourceInTurnAndEndsWithUnknown) {
  EXPECT_EQ(running_os_version(sources_), "Unknown");

  sources_.kernel_release = [] { return std::optional<std::string>("6.1.0-18-amd64"); };
  EXPECT_EQ(running_os_version(sources_), "6.1.0-18-amd64");

  write(sources_.fallback_os_release_path, "VERSION_ID=\"11\"\n");
  EXPECT_EQ(running_os_version(sources_), "11");

  write(sources_.os_release_path, "ID=debian\nVERSION_ID=\"\"\n");  // empty: look further
  EXPECT_EQ(running_os_version(sources_), "11");

  write(sources_.os_release_path, "VERSION_ID=\"12\"\n");
  EXPECT_EQ(running_os_version(sources_), "12");
}

TEST(OsVersion, RunningSystemHasAVersionText) {
  const std::string version = running_os_version();
  EXPECT_FALSE(version.empty());
  EXPECT_NE(version, "Unknown");  // this machine has os-release and uname
}

TEST(OsLocale, TakesTheFirstSetVariableAsALanguageTag) {
  using Env = std::map<std::string, std::string>;
  struct Case {
    Env env;
    std::optional<std::string> tag;
  };
  const Case cases[] = {
      {{{"LANG", "en_US.UTF-8"}}, "en-US"},
      {{{"LC_ALL", "de_DE.UTF-8"}, {"LANG", "en_US.UTF-8"}}, "de-DE"},
      {{{"LC_MESSAGES", "fr_FR@euro"}, {"LANG", "en_US"}}, "fr-FR"},
      {{{"LC_ALL", ""}, {"LANG", "pt_BR"}}, "pt-BR"},
      {{{"LANG", "ja"}}, "ja"},
      {{{"LANG", "C.UTF-8"}}, std::nullopt},
      {{{"LC_ALL", "POSIX"}}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto tag = locale_from_environment([&](const char* name) -> const char* {
      const auto found = c.env.find(name);
      return found == c.env.end() ? nullptr : found->second.c_str();
    });
    EXPECT_EQ(tag, c.tag) << ::testing::PrintToString(c.env);
  }
}

TEST(OsFactsJson, WritesTheFactsInOrderAsAsciiScript) {
  EXPECT_EQ(os_facts_json(macos_facts("14.5")),
            R"({"eol":"\n","os_type":"macos","platform":"macos","family":"unix","version":"14.5",)"
            R"("arch":"x86_64","exe_extension":""})");
  // A version text from the system cannot break out of the script.
  EXPECT_THAT(os_facts_json(macos_facts("\xE2\x80\xA8\"</script>")),
              ::testing::HasSubstr(R"("version":"\u2028\"</script>")"));
}

TEST(OsPageScript, ReplacesTheMarkerOfTheShippedScript) {
  std::ifstream in(std::string(APPSHELL_SOURCE_DIR) + "/context/scripts/module_os.js");
  std::stringstream text;
  text << in.rdbuf();
  Result<std::string> script = os_page_script(text.str(), macos_facts("14.5"));
  ASSERT_TRUE(script.ok()) << script.error();
  EXPECT_THAT(*script, ::testing::HasSubstr("__APPSHELL_OS_INTERNALS__"));
  EXPECT_THAT(*script, ::testing::HasSubstr(os_facts_json(macos_facts("14.5"))));
  EXPECT_THAT(*script, ::testing::Not(::testing::HasSubstr("__APPSHELL_OS_FACTS__")));

  EXPECT_FALSE(os_page_script("window.x = 1;", macos_facts("1")).ok());
  EXPECT_FALSE(make_os_module({macos_facts("1"), "window.x = 1;"}).ok());
}

TEST(OsModule, AnswersEachFactAndLeavesUnknownCommands) {
  Result<windowshell::Module> module = make_os_module({macos_facts("14.5"), "f(__APPSHELL_OS_FACTS__);"});
  ASSERT_TRUE(module.ok()) << module.error();
  EXPECT_EQ(module->name, "os");
  EXPECT_EQ(module->page_script, "f(" + os_facts_json(macos_facts("14.5")) + ");");

  const std::pair<const char*, const char*> answers[] = {
      {"platform", "macos"}, {"arch", "x86_64"}, {"os_type", "macos"},
      {"family", "unix"},    {"version", "14.5"}, {"exe_extension", ""},
  };
  for (const auto& [command, value] : answers) {
    testing::CapturedCall call;
    ASSERT_EQ(call.run(*module, command, nlohmann::json::object()), RunOn::Inline) << command;
    EXPECT_TRUE(testing::resolved_with(call.wait(), value)) << command;
  }

  char host[HOST_NAME_MAX + 1] = {};
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  testing::CapturedCall hostname;
  ASSERT_EQ(hostname.run(*module, "hostname", nlohmann::json::object()), RunOn::Inline);
  EXPECT_TRUE(testing::resolved_with(hostname.wait(), host));

  testing::CapturedCall locale;
  ASSERT_EQ(locale.run(*module, "locale", nlohmann::json::object()), RunOn::Inline);
  const auto answered = locale.wait();
  ASSERT_TRUE(answered && answered->kind == windowshell::CallOutcome::Kind::Resolve);

  testing::CapturedCall unknown;
  EXPECT_EQ(unknown.run(*module, "eol", nlohmann::json::object()), std::nullopt);
}

}  // namespace
}  // namespace appshell::shell
