/*
 * Checks parse_user_dirs, which reads the user-dirs text line by line and keeps only lines of the
 * form NAME="value", with optional spaces and a trailing comment. The name must be uppercase with
 * a nonempty part between XDG_ and _DIR. The value is taken literally apart from a leading $HOME
 * and backslash escapes, and another variable, a command substitution or a relative path drops the
 * line. A later line for the same name replaces an earlier one. read_user_dirs_file reads the file
 * under a size bound and tells a missing file from an unreadable one.
 */
#include "windowshell/user_dirs.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace appshell::windowshell {
namespace {

struct Case {
  const char* line;
  const char* folder;  // null: the line gives no folder
};

TEST(UserDirs, TakesOnlyTheFilesOwnFormsAndExpandsNothing) {
  // Trailing slashes are trimmed except on the root itself, and a carriage return at the line end
  // is ignored.
  const Case cases[] = {
      {R"(XDG_MUSIC_DIR="$HOME/Music")", "/home/u/Music"},
      {R"(   XDG_MUSIC_DIR = "/srv/music"   # shared)", "/srv/music"},
      {"XDG_MUSIC_DIR=\"/srv/music\"\r", "/srv/music"},
      {R"(XDG_MUSIC_DIR="$HOME/")", "/home/u"},
      {R"(XDG_MUSIC_DIR="$HOME")", "/home/u"},
      {R"(XDG_MUSIC_DIR="/a/b//")", "/a/b"},
      {R"(XDG_MUSIC_DIR="/")", "/"},
      {R"(XDG_MUSIC_DIR="$HOME/a\"b\\c \$d")", "/home/u/a\"b\\c $d"},
      {R"(XDG_MUSIC_DIR="Music")", nullptr},            // relative
      {R"(XDG_MUSIC_DIR="$HOMEDIR/Music")", nullptr},   // another variable
      {R"-(XDG_MUSIC_DIR="$(rm -rf ~)")-", nullptr},
      {R"(XDG_MUSIC_DIR="$HOME/$USER")", nullptr},
      {R"(XDG_MUSIC_DIR="/a/`id`")", nullptr},
      {R"(XDG_MUSIC_DIR="/a)", nullptr},                // no closing quote
      {R"(XDG_MUSIC_DIR="/a\)", nullptr},               // escape at the end
      {R"(XDG_MUSIC_DIR="/a"; touch /tmp/x)", nullptr}, // more than a comment after it
      {R"(XDG_MUSIC_DIR=/a)", nullptr},                 // unquoted
      {R"(export XDG_MUSIC_DIR="/a")", nullptr},
      {R"(# XDG_MUSIC_DIR="/a")", nullptr},
      {R"(xdg_music_dir="/a")", nullptr},
      {R"(XDG__DIR="/a")", nullptr},
  };
  for (const Case& c : cases) {
    const UserFolders folders = parse_user_dirs(c.line, "/home/u");
    if (c.folder == nullptr) {
      EXPECT_TRUE(folders.empty()) << c.line << " gave " << (folders.empty() ? "" : folders.begin()->second);
    } else {
      ASSERT_EQ(folders.size(), 1u) << c.line;
      EXPECT_EQ(folders.begin()->first, "XDG_MUSIC_DIR") << c.line;
      EXPECT_EQ(folders.begin()->second, c.folder) << c.line;
    }
  }
  // Built by appending, so the NUL byte is kept instead of ending a literal; a NUL inside the
  // quotes rejects the line.
  std::string with_nul = "XDG_MUSIC_DIR=\"/a";
  with_nul += '\0';
  with_nul += "b\"";
  EXPECT_TRUE(parse_user_dirs(with_nul, "/home/u").empty());
}

TEST(UserDirs, AWholeFileWithALaterLineWinningAndHomeFormsNeedingAHome) {
  const std::string file =
      "# written by xdg-user-dirs-update\n"
      "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
      "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
      "\n"
      "XDG_DOWNLOAD_DIR=\"/data/dl\"\n"
      "XDG_VIDEOS_DIR=\"/data/videos\"";
  const UserFolders with_home = parse_user_dirs(file, "/home/u");
  EXPECT_EQ(with_home, (UserFolders{{"XDG_DESKTOP_DIR", "/home/u/Desktop"},
                                    {"XDG_DOWNLOAD_DIR", "/data/dl"},
                                    {"XDG_VIDEOS_DIR", "/data/videos"}}));
  // Without a home, lines using $HOME are dropped, but the absolute ones stay.
  const UserFolders homeless = parse_user_dirs(file, std::nullopt);
  EXPECT_EQ(homeless, (UserFolders{{"XDG_DOWNLOAD_DIR", "/data/dl"}, {"XDG_VIDEOS_DIR", "/data/videos"}}));
  // A relative home is no home.
  EXPECT_EQ(parse_user_dirs(file, "home/u"), homeless);
  // A root home gives /Music and not //Music.
  EXPECT_EQ(parse_user_dirs(R"(XDG_MUSIC_DIR="$HOME/Music")", "/"), (UserFolders{{"XDG_MUSIC_DIR", "/Music"}}));
}

TEST(UserDirs, ReadingTheFileBoundsItAndTellsAMissingOneFromABadOne) {
  const std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) / ("user_dirs_test." + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / kUserDirsFileName).string();

  // A missing file counts as success with no text, not as an error.
  auto missing = read_user_dirs_file(path);
  ASSERT_TRUE(missing.ok()) << missing.error();
  EXPECT_FALSE(missing->has_value());

  std::ofstream(path) << "XDG_MUSIC_DIR=\"/m\"\n";
  auto text = read_user_dirs_file(path);
  ASSERT_TRUE(text.ok()) << text.error();
  EXPECT_EQ(text->value_or(""), "XDG_MUSIC_DIR=\"/m\"\n");

  // One byte past kUserDirsFileLimit is enough to fail, and the message gives that limit as 65536.
  std::ofstream(path, std::ios::trunc) << std::string(kUserDirsFileLimit + 1, '#');
  auto large = read_user_dirs_file(path);
  ASSERT_FALSE(large.ok());
  EXPECT_EQ(large.error(), path + " is larger than 65536 bytes");

  std::filesystem::remove(path);
  // A folder at the path fails as not a regular file rather than as missing.
  std::filesystem::create_directory(path);
  auto not_a_file = read_user_dirs_file(path);
  ASSERT_FALSE(not_a_file.ok());
  EXPECT_EQ(not_a_file.error(), "cannot read " + path + ": not a regular file");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace appshell::windowshell
