/*
 * Checks that TrayIconFolder makes a 0700 subfolder under an absolute parent and writes each icon
 * as a new 0600 .png file in it. On destruction it removes its own files and the folder but leaves
 * the parent, and files it did not write survive both remove and the teardown.
 * check_tray_icon_parent and make give the same error text for a bad parent.
 */
#include "windowshell/tray_icon_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace appshell::windowshell {
namespace {

namespace fs = std::filesystem;

class TrayIconFolderTest : public ::testing::Test {
 protected:
  // mkdtemp replaces the trailing XXXXXX in place, so pattern holds the new folder's name
  // afterwards, and each test gets a fresh parent that TearDown removes.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tray-folder-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    parent_ = pattern;
  }
  void TearDown() override { fs::remove_all(parent_); }

  static mode_t mode_of(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    // Keeps the permission, setuid, setgid and sticky bits and drops the file type bits; lstat
    // reads a link's own mode.
    return info.st_mode & 07777;
  }
  static std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  std::string parent_;
};

TEST_F(TrayIconFolderTest, WritesPrivateFilesInAPrivateFolderAndRemovesThemAll) {
  ::umask(0);  // the modes must not depend on the umask
  std::string folder_path;
  std::string first;
  std::string second;
  {
    auto folder = TrayIconFolder::make(parent_);
    ASSERT_TRUE(folder.ok()) << folder.error();
    folder_path = (*folder)->path();
    EXPECT_EQ(fs::path(folder_path).parent_path(), fs::path(parent_));
    EXPECT_EQ(mode_of(folder_path), 0700u);

    // The two writes give different paths, so one icon never overwrites another.
    auto a = (*folder)->write(Bytes{'o', 'n', 'e'});
    auto b = (*folder)->write(Bytes{'t', 'w', 'o'});
    ASSERT_TRUE(a.ok() && b.ok());
    first = *a;
    second = *b;
    EXPECT_NE(first, second);
    EXPECT_EQ(fs::path(first).parent_path(), fs::path(folder_path));
    EXPECT_EQ(fs::path(first).extension(), ".png");
    EXPECT_EQ(mode_of(first), 0600u);
    EXPECT_EQ(contents(first), "one");
    EXPECT_EQ(contents(second), "two");

    (*folder)->remove(first);
    EXPECT_FALSE(fs::exists(first));
    EXPECT_TRUE(fs::exists(second));
  }
  ::umask(022);
  // The folder's destructor ran at the closing brace above, removing the remaining file and the
  // folder but not the parent.
  EXPECT_FALSE(fs::exists(second));
  EXPECT_FALSE(fs::exists(folder_path));
  EXPECT_TRUE(fs::exists(parent_));
}

TEST_F(TrayIconFolderTest, LeavesWhatItDidNotMake) {
  std::string folder_path;
  std::string foreign;
  {
    auto folder = TrayIconFolder::make(parent_);
    ASSERT_TRUE(folder.ok()) << folder.error();
    folder_path = (*folder)->path();
    // A file placed inside the folder that the folder did not write itself.
    foreign = folder_path + "/icon-1.png.keep";
    std::ofstream(foreign) << "not ours";
    (*folder)->remove(foreign);
    EXPECT_TRUE(fs::exists(foreign));
  }
  // The folder is not emptied by force: what someone else put there stays with it.
  EXPECT_TRUE(fs::exists(foreign));
}

TEST_F(TrayIconFolderTest, TellsWhyAParentCannotHoldAFolder) {
  std::string file = parent_ + "/plain";
  std::ofstream(file) << "x";
  struct Case {
    std::string parent;
    std::string text;
  };
  // Empty and relative parents fail before any file system check. A missing parent carries the OS
  // error text with its number, and a plain file fails as not a folder.
  const Case cases[] = {
      {"", "expected an absolute path"},
      {"relative/dir", "expected an absolute path"},
      {parent_ + "/missing", parent_ + "/missing: No such file or directory (os error 2)"},
      {file, file + " is not a folder"},
  };
  for (const Case& c : cases) {
    auto checked = check_tray_icon_parent(c.parent);
    ASSERT_FALSE(checked.ok()) << c.parent;
    EXPECT_EQ(checked.error(), c.text);
    auto made = TrayIconFolder::make(c.parent);
    ASSERT_FALSE(made.ok()) << c.parent;
    EXPECT_EQ(made.error(), c.text);
  }
  EXPECT_TRUE(check_tray_icon_parent(parent_).ok());
}

TEST(TrayIconParent, IsTheTemporaryFolderOfTheEnvironment) {
  // Saves TMPDIR so it can be restored at the end; if none was set, it stays unset.
  const char* saved = std::getenv("TMPDIR");
  std::string kept = saved ? saved : "";
  ::setenv("TMPDIR", "/var/tmp", 1);
  // An absolute TMPDIR is taken as it is, while a relative or missing one falls back to /tmp.
  EXPECT_EQ(default_tray_icon_parent(), "/var/tmp");
  ::setenv("TMPDIR", "relative", 1);
  EXPECT_EQ(default_tray_icon_parent(), "/tmp");
  ::unsetenv("TMPDIR");
  EXPECT_EQ(default_tray_icon_parent(), "/tmp");
  if (saved) ::setenv("TMPDIR", kept.c_str(), 1);
}

}  // namespace
}  // namespace appshell::windowshell
