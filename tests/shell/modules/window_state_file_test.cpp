// The window-state file's place, and replacing it so that no crash, full disk or
// failed write leaves a partial file.
#include "shell/modules/window_state_file.h"

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace appshell::shell {
namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A table of `count` records whose numbers all carry `mark`.
WindowRecordTable big_table(int count, std::int32_t mark) {
  WindowRecordTable table;
  for (int i = 0; i < count; ++i) {
    table["window-" + std::to_string(i)] = {static_cast<std::uint32_t>(mark), 600, mark, -mark, i, mark, i % 2 == 0,
                                            true, false, i % 3 == 0};
  }
  return table;
}

// Files in `folder` other than `keep`, by name.
std::vector<std::string> others_in(const fs::path& folder, const fs::path& keep) {
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path() != keep) out.push_back(entry.path().filename().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

class WindowStateFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("window_state_file_test." + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(WindowStateFile, LivesInTheSupportFolderUnderTheBundleId) {
  struct Case {
    const windowshell::TargetPlatform* platform;
    const char* home;      // null: unset
    const char* xdg_data;  // null: unset
    std::optional<std::string> path;
  };
  const Case cases[] = {
      {&windowshell::linux_platform(), "/home/u", "/data/u", "/data/u/com.harrowfield.velm-app/.window-state.json"},
      {&windowshell::linux_platform(), "/home/u", "relative",
       "/home/u/.local/share/com.harrowfield.velm-app/.window-state.json"},
      {&windowshell::linux_platform(), "/home/u", nullptr,
       "/home/u/.local/share/com.harrowfield.velm-app/.window-state.json"},
      {&windowshell::linux_platform(), nullptr, nullptr, std::nullopt},
      {&windowshell::macos_platform(), "/Users/u", "/data/u",
       "/Users/u/Library/Application Support/com.harrowfield.velm-app/.window-state.json"},
  };
  for (const Case& c : cases) {
    c.home ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
    c.xdg_data ? ::setenv("XDG_DATA_HOME", c.xdg_data, 1) : ::unsetenv("XDG_DATA_HOME");
    std::optional<fs::path> path = window_state_path(*c.platform, "com.harrowfield.velm-app", ".window-state.json");
    ASSERT_EQ(path.has_value(), c.path.has_value()) << (c.home ? c.home : "no home");
    if (path) EXPECT_EQ(path->string(), *c.path);
  }
}

TEST_F(WindowStateFile, MissingOrUnreadableFilesLoadAsAnEmptyTable) {
  EXPECT_TRUE(load_window_records(dir_ / "missing.json").empty());
  EXPECT_TRUE(load_window_records(dir_).empty());  // a folder
  const WindowRecordTable table = big_table(3, 7);
  ASSERT_TRUE(replace_file_atomically(dir_ / "state.json", write_window_records(table)).ok());
  EXPECT_EQ(load_window_records(dir_ / "state.json"), table);
}

TEST_F(WindowStateFile, MakesMissingFoldersAndANewFileWithTheModesLessTheMask) {
  const mode_t before = ::umask(027);
  const fs::path path = dir_ / "a" / "b" / ".window-state.json";
  Result<void> saved = replace_file_atomically(path, "{}");
  ::umask(before);
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_EQ(read_text(path), "{}");
  struct stat info {};
  ASSERT_EQ(::stat((dir_ / "a").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0750u);
  ASSERT_EQ(::stat((dir_ / "a" / "b").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0750u);
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_TRUE(others_in(path.parent_path(), path).empty());
}

TEST_F(WindowStateFile, AFailedSaveReportsItsErrorAndLeavesTheOldFile) {
  const fs::path path = dir_ / "state.json";
  ASSERT_TRUE(replace_file_atomically(path, "old").ok());
  // A folder that cannot be made, and a file that cannot be renamed over (a folder
  // stands in its place).
  std::ofstream(dir_ / "plain") << "x";
  EXPECT_FALSE(replace_file_atomically(dir_ / "plain" / "state.json", "new").ok());
  fs::create_directories(dir_ / "taken" / "inside");
  Result<void> over_folder = replace_file_atomically(dir_ / "taken", "new");
  ASSERT_FALSE(over_folder.ok());
  EXPECT_NE(over_folder.error().find("os error"), std::string::npos) << over_folder.error();
  EXPECT_EQ(read_text(path), "old");
  EXPECT_EQ(others_in(dir_, path), (std::vector<std::string>{"plain", "taken"}));
}

// A full file system: a small tmpfs of the child's own (a private mount namespace,
// gone with the child) holds the old file; the new one does not fit.
TEST_F(WindowStateFile, AFullFileSystemKeepsTheOldFileAndReportsTheError) {
  const fs::path mount_point = dir_ / "small";
  fs::create_directories(mount_point);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=64k") != 0) {
      ::_exit(77);
    }
    const fs::path path = mount_point / "app" / ".window-state.json";
    const std::string old_text = write_window_records(big_table(10, 1));
    if (!replace_file_atomically(path, old_text).ok()) ::_exit(10);
    Result<void> saved = replace_file_atomically(path, write_window_records(big_table(2000, 2)));
    if (saved.ok()) ::_exit(11);
    if (saved.error().find("No space left on device") == std::string::npos) ::_exit(12);
    if (read_text(path) != old_text) ::_exit(13);
    if (!others_in(path.parent_path(), path).empty()) ::_exit(14);  // the new file is gone
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no private mount namespace with a tmpfs here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: first save, 11: saved, 12: error text, 13: old file changed, 14: litter";
}

// A child saves two large tables by turns, without end; it is killed at many
// instants, and after each kill the file must be one table or the other, whole.
TEST_F(WindowStateFile, AKillAtAnyInstantLeavesTheOldFileOrTheNewOne) {
  const fs::path path = dir_ / "state" / ".window-state.json";
  const WindowRecordTable tables[] = {big_table(3000, 1111), big_table(3000, 2222)};
  const std::string texts[] = {write_window_records(tables[0]), write_window_records(tables[1])};
  ASSERT_TRUE(replace_file_atomically(path, texts[0]).ok());
  std::mt19937 random(42);
  int mid_save = 0;  // kills that found a new file still being written
  constexpr int kKills = 40;
  for (int kill = 0; kill < kKills; ++kill) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (unsigned i = 0;; ++i) (void)replace_file_atomically(path, texts[i % 2]);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 30000));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::string text = read_text(path);
    ASSERT_TRUE(text == texts[0] || text == texts[1]) << "after kill " << kill << ": " << text.size() << " bytes";
    Result<WindowRecordTable> read = read_window_records(text);
    ASSERT_TRUE(read.ok());
    const std::vector<std::string> litter = others_in(path.parent_path(), path);
    if (!litter.empty()) ++mid_save;
    for (const std::string& name : litter) fs::remove(path.parent_path() / name);
  }
  // The kills did land inside saves, not only between them.
  EXPECT_GT(mid_save, kKills / 4);
  RecordProperty("kills_inside_a_save", mid_save);
}

}  // namespace
}  // namespace appshell::shell
