// The fs module's one command: write a text file whole, or say why not.
#include "shell/modules/fs.h"

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/shell/modules/module_test_call.h"

namespace appshell::shell {
namespace {

using windowshell::RunOn;

namespace fs = std::filesystem;

class WriteTextFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("module_fs_test." + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  fs::path dir_;
};

TEST_F(WriteTextFile, WritesTheWholeContentAndReplacesALongerFile) {
  const fs::path path = dir_ / "notes.txt";
  std::string big;
  for (int i = 0; big.size() < 8 * 1024 * 1024; ++i) big += "line " + std::to_string(i) + " \xC3\xA9\n";
  for (const std::string& contents : {big, std::string("short"), std::string()}) {
    Result<void> written = write_text_file(path.string(), contents);
    ASSERT_TRUE(written.ok()) << written.error();
    EXPECT_EQ(read(path), contents);
  }
}

TEST_F(WriteTextFile, ReportsTheSystemsErrorText) {
  struct Case {
    std::string path;
    std::string error;
  };
  const Case cases[] = {
      {(dir_ / "missing" / "x.txt").string(), "No such file or directory (os error 2)"},
      {dir_.string(), "Is a directory (os error 21)"},
      {"/dev/full", "No space left on device (os error 28)"},
      {"", "No such file or directory (os error 2)"},
  };
  for (const Case& c : cases) {
    Result<void> written = write_text_file(c.path, "contents");
    ASSERT_FALSE(written.ok()) << c.path;
    EXPECT_EQ(written.error(), c.error) << c.path;
  }
}

TEST(WriteTextFileArguments, NeedsPathAndContentsAsTexts) {
  struct Case {
    nlohmann::json args;
    std::string error_part;  // empty: accepted
  };
  const Case cases[] = {
      {{{"path", "/tmp/a"}, {"contents", "x"}}, ""},
      {{{"path", "/tmp/a"}, {"contents", ""}}, ""},
      {{{"contents", "x"}}, "missing argument `path`"},
      {{{"path", "/tmp/a"}}, "missing argument `contents`"},
      {{{"path", "/tmp/a"}, {"contents", 5}}, "argument `contents`"},
      {{{"path", nlohmann::json::array()}, {"contents", "x"}}, "argument `path`"},
  };
  for (const Case& c : cases) {
    Result<WriteTextFileArgs> args = write_text_file_arguments(c.args);
    EXPECT_EQ(args.ok(), c.error_part.empty()) << c.args.dump();
    if (!args.ok()) {
      EXPECT_THAT(args.error(), ::testing::HasSubstr(c.error_part));
    }
  }
}

TEST_F(WriteTextFile, ModuleWritesThroughTheCommand) {
  windowshell::Module module = make_fs_module();
  EXPECT_EQ(module.name, "fs");
  const fs::path path = dir_ / "from-page.txt";

  testing::CapturedCall written;
  ASSERT_EQ(written.run(module, "write_text_file", {{"path", path.string()}, {"contents", "hi"}}), RunOn::Task);
  EXPECT_TRUE(testing::resolved_with(written.wait(), nullptr));
  EXPECT_EQ(read(path), "hi");

  testing::CapturedCall failed;
  ASSERT_EQ(failed.run(module, "write_text_file", {{"path", "/dev/full"}, {"contents", "x"}}), RunOn::Task);
  EXPECT_EQ(testing::rejection_text(failed.wait()), "No space left on device (os error 28)");

  testing::CapturedCall unknown;
  EXPECT_EQ(unknown.run(module, "read_text_file", {{"path", path.string()}}), std::nullopt);
}

}  // namespace
}  // namespace appshell::shell
