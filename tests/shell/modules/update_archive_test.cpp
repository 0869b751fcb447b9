// Extraction of update archives built by Python's tarfile: a real bundle comes out
// as the real tar makes it, and every hostile archive is refused or neutralised.
#include "shell/modules/update_archive.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/shell/modules/update_test_support.h"

namespace appshell::shell {
namespace {

using namespace testing;

// work_ holds archives and extraction folders. outside_ is handed to the data script so that
// archives can point at it, and it must stay empty.
class UpdateArchive : public ::testing::Test {
 protected:
  // The archive of `kind` that the test data script writes.
  std::string archive(const std::string& kind, int files = 0) {
    // Each kind is written to its own file name, so archives built in one test do not overwrite
    // each other.
    const fs::path out = work_.path() / (kind + ".tar.gz");
    const std::string script = std::string(APPSHELL_TEST_DATA_DIR) + "/make_update_archive.py";
    // Arguments are output path, kind, outside folder and file count; exit status 0 is expected
    // before the bytes are read back.
    EXPECT_EQ(run_tool({"python3", script, out.string(), kind, outside_.path().string(), std::to_string(files)}), 0);
    return read_whole(out);
  }

  // create_directory makes the target beforehand, so extraction writes into an existing folder.
  fs::path fresh_folder(const char* name) {
    const fs::path folder = work_.path() / name;
    fs::create_directory(folder);
    return folder;
  }

  static mode_t mode_of(const fs::path& path) {
    struct stat info {};
    // lstat does not follow symbolic links, so a link's own mode would be read, not its target's.
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    // 07777 keeps the permission bits plus setuid, setgid and sticky, and drops the file type.
    return info.st_mode & 07777;
  }

  TempFolder work_;
  TempFolder outside_;
};

// The real bundle is extracted both by extract_update_archive and by the system tar, and the
// results are compared.
TEST_F(UpdateArchive, ABundleComesOutAsTheRealTarMakesIt) {
  const std::string bytes = archive("bundle");
  const fs::path ours = fresh_folder("ours");
  const Result<void> extracted = extract_update_archive(bytes_of(bytes), ours);
  ASSERT_TRUE(extracted.ok()) << extracted.error();

  const fs::path theirs = fresh_folder("theirs");
  // --strip-components=1 drops the archive's top folder, giving the layout extract_update_archive
  // produces, so the two digests can match.
  ASSERT_EQ(run_tool({"tar", "xzf", (work_.path() / "bundle.tar.gz").string(), "-C", theirs.string(),
                      "--strip-components=1"}),
            0);
  EXPECT_EQ(tree_digest(ours), tree_digest(theirs));

  EXPECT_EQ(read_whole(ours / "Contents/Info.plist"), "<plist>3.57.4</plist>\n");
  // Modes come out exactly, including 0750 on a folder and 0444 on a file, rather than a default
  // mode.
  EXPECT_EQ(mode_of(ours / "Contents/MacOS/velm-app"), 0755);
  EXPECT_EQ(mode_of(ours / "Contents/Resources"), 0750);
  EXPECT_EQ(mode_of(ours / "Contents/Resources/read-only.txt"), 0444);
  EXPECT_EQ(mode_of(ours), 0755);
  // The symbolic link keeps its relative target "MacOS" instead of a resolved path.
  EXPECT_EQ(fs::read_symlink(ours / "Contents/Current"), "MacOS");
  // The hard link entry is the same file as its target, not a copy.
  EXPECT_TRUE(fs::equivalent(ours / "Contents/MacOS/velm-app", ours / "Contents/MacOS/velm-app-link"));
  EXPECT_EQ(fs::file_size(ours / "Contents/Resources/deep/er/file.bin"), 1024u);
}

// Per the test name, "bundle-dot" differs from "bundle" only by dot components before the bundle
// folder, so equal digests mean those components are dropped.
TEST_F(UpdateArchive, DotComponentsBeforeTheBundleFolderChangeNothing) {
  const fs::path plain = fresh_folder("plain");
  const fs::path dotted = fresh_folder("dotted");
  ASSERT_TRUE(extract_update_archive(bytes_of(archive("bundle")), plain).ok());
  ASSERT_TRUE(extract_update_archive(bytes_of(archive("bundle-dot")), dotted).ok());
  EXPECT_EQ(tree_digest(plain), tree_digest(dotted));
}

TEST_F(UpdateArchive, SetUidAndSetGidBitsAreCleared) {
  const fs::path folder = fresh_folder("bits");
  const Result<void> extracted = extract_update_archive(bytes_of(archive("setuid")), folder);
  ASSERT_TRUE(extracted.ok()) << extracted.error();
  // Only the setuid and setgid bits are cleared; the remaining bits, such as group write on the
  // 0775 folder, survive.
  EXPECT_EQ(mode_of(folder / "suid"), 0755);
  EXPECT_EQ(mode_of(folder / "sgid"), 0755);
  EXPECT_EQ(mode_of(folder / "sgid-folder"), 0775);
}

// For each kind, extraction must fail with text containing the given part, leave no target folder
// and write nothing outside.
TEST_F(UpdateArchive, HostileArchivesAreRefusedAndTheFolderRemoved) {
  const struct {
    const char* kind;
    const char* says;  // a part of the failure text
  } cases[] = {
      {"dotdot", "leads outside the bundle"},
      {"dotdot-deep", "leads outside the bundle"},
      {"absolute", "leads outside the bundle"},
      {"symlink-then-through", "passes through a symbolic link"},
      {"symlink-then-over", "an earlier entry has the same path"},
      {"hardlink-outside", "link target lies outside the bundle"},
      {"hardlink-dotdot", "link target lies outside the bundle"},
      {"hardlink-through-symlink", "link target passes through a symbolic link"},
      {"hardlink-to-symlink", "link target passes through a symbolic link"},
      {"device", "only folders, files and links"},
      {"block-device", "only folders, files and links"},
      {"fifo", "only folders, files and links"},
      {"empty-path", "nothing is left of its path"},
      {"empty", "holds no files"},
  };
  // Recorded first so that a hard link to /etc/passwd made by any case would show as a higher
  // count at the end.
  const nlink_t passwd_links = fs::hard_link_count("/etc/passwd");
  for (const auto& c : cases) {
    const fs::path folder = fresh_folder(c.kind);
    const Result<void> extracted = extract_update_archive(bytes_of(archive(c.kind)), folder);
    ASSERT_FALSE(extracted.ok()) << c.kind;
    EXPECT_NE(extracted.error().find(c.says), std::string::npos) << c.kind << ": " << extracted.error();
    // symlink_status also counts a dangling symbolic link left at the folder path as existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder))) << c.kind;
    // outside_ and an "escaped" entry beside the work folder are where the data script's escaping
    // paths point.
    EXPECT_TRUE(fs::is_empty(outside_.path())) << c.kind;
    EXPECT_FALSE(fs::exists(work_.path().parent_path() / "escaped")) << c.kind;
  }
  EXPECT_EQ(fs::hard_link_count("/etc/passwd"), passwd_links);
}

TEST_F(UpdateArchive, DamagedStreamsFailAndTheFolderIsRemoved) {
  // The large archive with 40 files is used so the damaged forms below have real content to lose.
  const std::string whole = archive("large", 40);
  // -k keeps the .tar.gz and -f overwrites, giving large.tar beside it as raw tar bytes.
  ASSERT_EQ(run_tool({"gzip", "-dkf", (work_.path() / "large.tar.gz").string()}), 0);
  // Cases are an uncompressed tar, half of the gzip stream, bytes that are not gzip, and no bytes
  // at all.
  const std::vector<std::pair<const char*, std::string>> cases{
      {"tar without gzip", read_whole(work_.path() / "large.tar")},
      {"truncated gzip", whole.substr(0, whole.size() / 2)},
      {"not gzip", std::string(4096, 'x')},
      {"nothing", ""},
  };
  for (const auto& [name, bytes] : cases) {
    const fs::path folder = fresh_folder(name);
    const Result<void> extracted = extract_update_archive(bytes_of(bytes), folder);
    EXPECT_FALSE(extracted.ok()) << name;
    // Even failures found before any entry is written must remove the target folder.
    EXPECT_FALSE(fs::exists(folder)) << name;
  }
}

}  // namespace
}  // namespace appshell::shell
