// A command's named arguments and the one family of texts for a bad one.
#include "windowshell/command_args.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace appshell::windowshell {
namespace {

using nlohmann::json;

// The error text of a read, or "" when it succeeded.
template <typename T>
std::string error_of(const Result<T>& result) {
  // An empty string stands for success, so each case's expected error fits in one string field.
  return result.ok() ? std::string() : result.error();
}

// Each row reads argument `name` of command `cmd` with one typed reader. Missing texts name only
// the argument and the command; invalid texts add a reason after a colon.
TEST(Args, ReadsEachKindWithOneFamilyOfTexts) {
  struct Case {
    const char* what;
    json values;
    std::function<std::string(const Args&)> read;
    std::string error;  // "" when the read succeeds
  };
  const auto string = [](const Args& a) { return error_of(a.string("name")); };
  const auto boolean = [](const Args& a) { return error_of(a.boolean("name")); };
  const auto number = [](const Args& a) { return error_of(a.number("name")); };
  const auto port = [](const Args& a) { return error_of(a.integer<std::uint16_t>("name")); };
  const auto code = [](const Args& a) { return error_of(a.integer<std::int32_t>("name", "expected a 32-bit integer")); };
  const auto object = [](const Args& a) { return error_of(a.object("name")); };
  // Null counts as missing, as does an argument value that is not an object, such as
  // json::array({1}).
  const std::string missing = "missing argument `name` of command `cmd`";
  // Shared prefix of every invalid text; each case appends the reader's reason.
  const std::string invalid = "invalid argument `name` of command `cmd`: ";
  // Ports use the std::uint16_t range, so 65535 passes while 65536, -1 and 80.5 fail with the same
  // range text. The int32 reader takes its own reason: -2147483648 is accepted and 2147483648, one
  // past the largest, is not.
  const Case cases[] = {
      {"a string", {{"name", "x"}}, string, ""},
      {"no string", json::object(), string, missing},
      {"a null string", {{"name", nullptr}}, string, missing},
      {"a number for a string", {{"name", 1}}, string, invalid + "expected a string"},
      {"no argument object", json::array({1}), string, missing},
      {"a boolean", {{"name", false}}, boolean, ""},
      {"a text for a boolean", {{"name", "true"}}, boolean, invalid + "expected a boolean"},
      {"a number", {{"name", 1.5}}, number, ""},
      {"a text for a number", {{"name", "1"}}, number, invalid + "expected a number"},
      {"a port", {{"name", 65535}}, port, ""},
      {"a port too large", {{"name", 65536}}, port, invalid + "expected an integer from 0 to 65535"},
      {"a negative port", {{"name", -1}}, port, invalid + "expected an integer from 0 to 65535"},
      {"a fraction for a port", {{"name", 80.5}}, port, invalid + "expected an integer from 0 to 65535"},
      {"a code", {{"name", -2147483648LL}}, code, ""},
      {"a code too large", {{"name", 2147483648LL}}, code, invalid + "expected a 32-bit integer"},
      {"an object", {{"name", json::object()}}, object, ""},
      {"a list for an object", {{"name", json::array()}}, object, invalid + "expected an object"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.read(Args(c.values, "cmd")), c.error) << c.what;
  }
}

// A null or absent optional argument yields its fallback, but a present value of the wrong type is
// an error, not a fallback.
TEST(Args, OptionalArgumentsFallBackOnlyWhenNotGiven) {
  const json values = {{"flag", nullptr}, {"count", 3}, {"bad", "x"}};
  const Args args(values, "cmd");
  EXPECT_EQ(args.optional_boolean("flag", true).value(), true);
  EXPECT_EQ(args.optional_boolean("absent", false).value(), false);
  // optional_string with no fallback gives std::nullopt when the argument is absent.
  EXPECT_EQ(args.optional_string("absent").value(), std::nullopt);
  EXPECT_EQ(args.optional_integer<int>("count", 7).value(), 3);
  // `flag` holds null, so the integer reader falls back to 7 instead of reporting a type mismatch.
  EXPECT_EQ(args.optional_integer<int>("flag", 7).value(), 7);
  EXPECT_EQ(args.optional_boolean("bad", false).error(), "invalid argument `bad` of command `cmd`: expected a boolean");
  EXPECT_EQ(args.optional_string("count").error(), "invalid argument `count` of command `cmd`: expected a string");
}

// A module call's errors name its module_command, and an Args taken from an inner object keeps
// that name.
TEST(Args, NamesTheCommandOfTheInvocationAndOfAnInnerObject) {
  Invocation module_call;
  module_call.command = "plugin:dialog|open";
  module_call.module_command = "open";
  // `title` is the number 1, so the inner read below fails as invalid, naming command `open`.
  module_call.args = json{{"options", {{"title", 1}}}};
  Result<Args> options = Args(module_call).object("options");
  ASSERT_TRUE(options.ok());
  EXPECT_EQ(options->string("title").error(), "invalid argument `title` of command `open`: expected a string");

  Invocation shell_call;
  shell_call.command = "start_server";
  // A call with byte arguments and no module_command is named by `command`, and any read of it
  // reports the argument as missing.
  shell_call.args = Bytes{1, 2};
  EXPECT_EQ(Args(shell_call).command(), "start_server");
  EXPECT_EQ(Args(shell_call).string("port").error(), "missing argument `port` of command `start_server`");
}

}  // namespace
}  // namespace appshell::windowshell
