// The path texts against Python's posixpath: the same inputs go through python3 at
// test time and every answer is compared.
#include "windowshell/posix_path.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/system/spawn.h"

namespace appshell::windowshell {
namespace {

using nlohmann::json;

// Covers empty and dot-only paths, and two leading slashes, which POSIX keeps, beside three or
// more, which fold to one. Also covers ".." above the root and above a relative start, hidden
// names, names with several dots, non-ASCII text and spaces.
const std::vector<std::string> kPaths = {
    "",         ".",          "..",          "/",          "//",          "///",        "////a",
    "//a//b",   "a/b/c",      "a/b/c/",      "/a/b/../c",  "/../a",       "../../a",    "a/../../b",
    "a/./b/.",  "./a",        ".profile",    "a/.profile", "..b",         "a/..b.c",    "a.",
    "a.tar.gz", "/a/b.c/d",   "a/b.c/",      "/.",         "/..",         "a//b///c",   "é/ü.txt",
    "a/b/..",   "../",        "...",         "a/...",      ".a.b",        "/a/b/c.d.",  "a b/c d.e f",
    "a/b/../..", "/a/./../b/", "//..",       "a/.../b",    "x/y/.z.",     "/a/b//",     "..."};

// Inputs for join and resolve. An absolute part discards everything before it, as in {"a", "/b",
// "c"}. Also covered: empty parts, a trailing "/", and the empty list, which the script maps to
// ".".
const std::vector<std::vector<std::string>> kLists = {
    {},           {"a"},          {"a", "b"},      {"a", "/b", "c"},   {"/a/", "b/"},     {"a", "", "b"},
    {"", ""},     {"..", "a"},    {"/", ".."},     {"a/b", "../../.."}, {"//a", "b"},     {"a", "b/", "./c"},
    {"/x", "//y"}, {"a/", "/"},   {"é", "ü/../ß"}};

// Pairs of a path and a suffix to strip from its basename. The suffix comes off only when the name
// is longer than it, so ("a/.txt", ".txt") stays ".txt".
const std::vector<std::pair<std::string, std::string>> kBasenames = {
    {"a/b.txt", ".txt"}, {"a/.txt", ".txt"}, {"b.txt", "txt"},    {"b.txt", ""},
    {"a/b/", ".x"},      {"x.tar.gz", ".gz"}, {"x.gz", ".tar.gz"}, {"/", "/"}};

// A fixed working folder for resolve, so the results do not depend on where the test runs.
constexpr std::string_view kCurrentFolder = "/srv/app";

// What posixpath answers. `join` and `resolve` are normpath of posixpath.join (the
// path module answers joined paths normalized); basename's `ext` is the page's
// addition: the suffix comes off a longer name that ends with it.
constexpr const char* kPython = R"(
import json, posixpath, sys
cases = json.load(open(sys.argv[1], encoding='utf-8'))
cwd = cases['cwd']
def strip(name, ext):
    return name[:-len(ext)] if ext and len(name) > len(ext) and name.endswith(ext) else name
out = {
    'normalize': [posixpath.normpath(p) for p in cases['paths']],
    'dirname': [posixpath.dirname(p) for p in cases['paths']],
    'basename': [posixpath.basename(p) for p in cases['paths']],
    'extname': [posixpath.splitext(p)[1] for p in cases['paths']],
    'is_absolute': [posixpath.isabs(p) for p in cases['paths']],
    'join': [posixpath.normpath(posixpath.join(*ps)) if ps else '.' for ps in cases['lists']],
    'resolve': [posixpath.normpath(posixpath.join(cwd, *ps)) for ps in cases['lists']],
    'basename_ext': [strip(posixpath.basename(p), e) for p, e in cases['basenames']],
}
json.dump(out, open(sys.argv[2], 'w', encoding='utf-8'), ensure_ascii=False)
)";

// Writes every input to a JSON file in a temporary folder named with the process id, which keeps
// parallel runs apart. It then runs the script with python3, waits for it to exit and reads the
// answers back. If python3 cannot start, it records a failure and returns an empty object.
json python_answers() {
  const std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) / ("posix_path_test." + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string in = (folder / "in.json").string();
  const std::string out = (folder / "out.json").string();
  json cases = {{"paths", kPaths}, {"lists", kLists}, {"cwd", kCurrentFolder}, {"basenames", json::array()}};
  for (const auto& [path, ext] : kBasenames) cases["basenames"].push_back({path, ext});
  std::ofstream(in) << cases.dump();
  // The script reads the input and output file paths as sys.argv[1] and sys.argv[2].
  Result<pid_t> pid = spawn_program("python3", {"python3", "-c", kPython, in, out}, SearchPath::Yes);
  if (!pid) {
    ADD_FAILURE() << "python3 did not start: " << pid.error();
    return json::object();
  }
  Result<int> status = wait_for_exit(*pid);
  EXPECT_TRUE(status.ok() && *status == 0) << "python3 failed";
  std::ifstream answers(out);
  // With exceptions off, unreadable output parses to a discarded value rather than throwing. That
  // value is not an object, so the caller's is_object check fails.
  json parsed = json::parse(answers, nullptr, false);
  // Removed only after the answers have been read.
  std::filesystem::remove_all(folder);
  return parsed;
}

// First checks that each answer list has as many entries as there are inputs, so the indexing
// below stays in range. Then every function is compared input by input.
TEST(PosixPath, AnswersAsPythonsPosixpathDoesForTheSameInputs) {
  const json py = python_answers();
  ASSERT_TRUE(py.is_object());
  for (const char* key : {"normalize", "dirname", "basename", "extname", "is_absolute"}) {
    ASSERT_EQ(py[key].size(), kPaths.size()) << key;
  }
  for (std::size_t i = 0; i < kPaths.size(); ++i) {
    const std::string& p = kPaths[i];
    EXPECT_EQ(posix_path::normalize(p), py["normalize"][i]) << "normalize(\"" << p << "\")";
    EXPECT_EQ(posix_path::dirname(p), py["dirname"][i]) << "dirname(\"" << p << "\")";
    EXPECT_EQ(posix_path::basename(p), py["basename"][i]) << "basename(\"" << p << "\")";
    EXPECT_EQ(posix_path::extname(p), py["extname"][i]) << "extname(\"" << p << "\")";
    EXPECT_EQ(posix_path::is_absolute(p), py["is_absolute"][i]) << "is_absolute(\"" << p << "\")";
  }
  ASSERT_EQ(py["join"].size(), kLists.size());
  ASSERT_EQ(py["resolve"].size(), kLists.size());
  for (std::size_t i = 0; i < kLists.size(); ++i) {
    EXPECT_EQ(posix_path::join(kLists[i]), py["join"][i]) << "join of list " << i;
    EXPECT_EQ(posix_path::resolve(kLists[i], kCurrentFolder), py["resolve"][i]) << "resolve of list " << i;
  }
  ASSERT_EQ(py["basename_ext"].size(), kBasenames.size());
  for (std::size_t i = 0; i < kBasenames.size(); ++i) {
    const auto& [path, ext] = kBasenames[i];
    EXPECT_EQ(posix_path::basename(path, ext), py["basename_ext"][i]) << "basename(\"" << path << "\", \"" << ext << "\")";
  }
}

// A few answers written out, so that the table above cannot pass by python3 and
// the code agreeing on nothing.
TEST(PosixPath, KnownAnswers) {
  EXPECT_EQ(posix_path::normalize("/a/b/../c/./"), "/a/c");
  // Exactly two leading slashes are kept, so "//a/../b" gives "//b".
  EXPECT_EQ(posix_path::normalize("//a/../b"), "//b");
  // In a relative path a leading ".." cannot be cancelled, so "../a/.." ends as "..".
  EXPECT_EQ(posix_path::normalize("../a/.."), "..");
  // The absolute "/b" restarts the join, and normalization drops the trailing slash.
  EXPECT_EQ(posix_path::join(std::vector<std::string>{"a", "/b", "c/"}), "/b/c");
  // The parts are joined onto "/srv", so "/srv/x/../y" becomes "/srv/y".
  EXPECT_EQ(posix_path::resolve(std::vector<std::string>{"x", "../y"}, "/srv"), "/srv/y");
  // The trailing slash leaves an empty last part, so dirname keeps "a/b".
  EXPECT_EQ(posix_path::dirname("a/b/"), "a/b");
  // A leading dot belongs to the name, so ".profile" has no extension.
  EXPECT_EQ(posix_path::extname("a/.profile"), "");
  EXPECT_EQ(posix_path::basename("d/a.txt", ".txt"), "a");
  EXPECT_EQ(posix_path::basename("d/.txt", ".txt"), ".txt");
}

}  // namespace
}  // namespace appshell::windowshell
