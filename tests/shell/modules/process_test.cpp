// The process module: its arguments, the restart plan and the two commands.
#include "shell/modules/process.h"

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/shell/modules/module_test_call.h"

namespace appshell::shell {
namespace {

using windowshell::RunOn;

namespace fs = std::filesystem;
using ::testing::ElementsAre;

TEST(CommandLine, SplitsAtEachNul) {
  struct Case {
    std::string bytes;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {std::string("/opt/app/velm-app\0--flag\0value with space\0", 41), {"/opt/app/velm-app", "--flag", "value with space"}},
      {std::string("a\0\0b\0", 5), {"a", "", "b"}},
      {"a", {"a"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(split_command_line(c.bytes), c.arguments);
  }
}

TEST(ExitCode, DefaultsToZeroAndTakesThirtyTwoBitIntegers) {
  struct Case {
    nlohmann::json args;
    std::optional<int> code;  // none: refused
  };
  const Case cases[] = {
      {nlohmann::json::object(), 0},
      {{{"code", nullptr}}, 0},
      {{{"code", 3}}, 3},
      {{{"code", -1}}, -1},
      {{{"code", 2147483647}}, 2147483647},
      {{{"code", -2147483648LL}}, -2147483647 - 1},
      {{{"code", 2147483648LL}}, std::nullopt},
      {{{"code", 1.5}}, std::nullopt},
      {{{"code", "1"}}, std::nullopt},
      {{{"code", true}}, std::nullopt},
  };
  for (const Case& c : cases) {
    Result<int> code = exit_code_argument(c.args);
    if (c.code) {
      ASSERT_TRUE(code.ok()) << c.args.dump() << ": " << code.error();
      EXPECT_EQ(*code, *c.code) << c.args.dump();
    } else {
      ASSERT_FALSE(code.ok()) << c.args.dump();
      EXPECT_THAT(code.error(), ::testing::HasSubstr("argument `code`"));
    }
  }
}

TEST(RestartPlan, NamesThisProgramAndItsArguments) {
  Result<RestartPlan> plan = current_restart_plan();
  ASSERT_TRUE(plan.ok()) << plan.error();
  EXPECT_TRUE(fs::path(plan->executable).is_absolute());
  EXPECT_TRUE(fs::equivalent(plan->executable, "/proc/self/exe"));
  ASSERT_FALSE(plan->argv.empty());
  EXPECT_THAT(plan->argv.front(), ::testing::HasSubstr("modules-process_test"));
}

class ProcessModule : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("module_process_test." + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  windowshell::Module module(RestartPlan plan) {
    return make_process_module({[this](windowshell::App*, int code) { exits_.push_back(code); }, std::move(plan), {}});
  }

  // Waits for the started program to write its file.
  std::string wait_for_file(const fs::path& path) {
    for (int i = 0; i < 500 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
  }

  fs::path dir_;
  std::vector<int> exits_;
};

TEST_F(ProcessModule, ExitAnswersThenEndsWithTheCode) {
  windowshell::Module process = module({});
  EXPECT_EQ(process.name, "process");
  EXPECT_TRUE(process.page_script.empty());

  testing::CapturedCall plain;
  ASSERT_EQ(plain.run(process, "exit", nlohmann::json::object()), RunOn::Inline);
  EXPECT_TRUE(testing::resolved_with(plain.wait(), nullptr));
  testing::CapturedCall coded;
  ASSERT_EQ(coded.run(process, "exit", {{"code", 7}}), RunOn::Inline);
  EXPECT_TRUE(testing::resolved_with(coded.wait(), nullptr));
  EXPECT_THAT(exits_, ElementsAre(0, 7));

  testing::CapturedCall bad;
  ASSERT_EQ(bad.run(process, "exit", {{"code", "x"}}), RunOn::Inline);
  EXPECT_TRUE(testing::rejection_text(bad.wait()).has_value());
  EXPECT_THAT(exits_, ElementsAre(0, 7));

  testing::CapturedCall unknown;
  EXPECT_EQ(unknown.run(process, "relaunch", nlohmann::json::object()), std::nullopt);
}

TEST_F(ProcessModule, RestartStartsTheProgramWithItsArgumentsThenEnds) {
  const fs::path out = dir_ / "started";
  windowshell::Module process =
      module({"/bin/sh", {"sh", "-c", "printf '%s|%s' \"$0\" \"$1\" > '" + out.string() + "'", "first", "second arg"}});
  testing::CapturedCall call;
  ASSERT_EQ(call.run(process, "restart", nlohmann::json::object()), RunOn::Inline);
  EXPECT_TRUE(testing::resolved_with(call.wait(), nullptr));
  EXPECT_EQ(wait_for_file(out), "first|second arg");
  EXPECT_THAT(exits_, ElementsAre(0));
}

TEST_F(ProcessModule, FailedRestartKeepsTheProcessRunning) {
  windowshell::Module process = module({(dir_ / "gone").string(), {"gone"}});
  testing::CapturedCall call;
  ASSERT_EQ(call.run(process, "restart", nlohmann::json::object()), RunOn::Inline);
  EXPECT_EQ(testing::rejection_text(call.wait()), "No such file or directory (os error 2)");
  EXPECT_TRUE(exits_.empty());
}

}  // namespace
}  // namespace appshell::shell
