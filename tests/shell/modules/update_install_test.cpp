// The install swap: a whole bundle at the bundle path whatever step fails and
// whenever the installing process is killed, every temporary folder removed, and
// the authorised swap for a bundle folder this process may not write.
#include "shell/modules/update_install.h"

#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "shell/modules/update_archive.h"
#include "shell/modules/update_authorised_swap.h"
#include "tests/shell/modules/update_test_support.h"

namespace appshell::shell {
namespace {

using namespace testing;

// Where the build put the swap program that the authoriser is given.
constexpr char kSwapProgramFolder[] = APPSHELL_SWAP_PROGRAM_DIR;

// Each test gets a fresh temporary root with an apps folder holding an old bundle. Its tree digest
// is kept in old_digest_, so a test can tell whether the bundle path holds the old tree, the new
// one, or neither.
class UpdateInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    // The root is made 0755 so that a child process running under another uid, as in the
    // unwritable-folder test, can still walk down into apps_ and staging_.
    fs::permissions(root_.path(), fs::perms(0755));  // others reach the folders below
    fs::create_directory(apps_);
    make_old_bundle();
    // Taken after the symlink is made, so the digest covers the Contents/Current link as well as
    // the two files.
    old_digest_ = tree_digest(bundle_);
  }

  void make_old_bundle() {
    fs::create_directories(bundle_ / "Contents/MacOS");
    write_whole(bundle_ / "Contents/MacOS/velm-app", "old build\n");
    write_whole(bundle_ / "Contents/Info.plist", "<plist>3.57.3</plist>\n");
    fs::create_symlink("MacOS", bundle_ / "Contents/Current");
  }

  // The Python helper builds an archive of the given kind in the root, and its bytes are returned.
  // The file name joins kind and count, e.g. "large" with 300 gives large300.tar.gz, so archives
  // of different kinds or sizes never overwrite each other. A failing script is reported through
  // EXPECT and does not stop the test.
  std::string archive(const std::string& kind, int files = 0) {
    const fs::path out = root_.path() / (kind + std::to_string(files) + ".tar.gz");
    const std::string script = std::string(APPSHELL_TEST_DATA_DIR) + "/make_update_archive.py";
    EXPECT_EQ(run_tool({"python3", script, out.string(), kind, "/tmp", std::to_string(files)}), 0);
    return read_whole(out);
  }

  // The tree that `bytes` unpacks to.
  std::string digest_of_archive(const std::string& bytes) {
    // Each call gets its own numbered folder (reference1, reference2, ...), so two archives
    // unpacked in one test never mix their trees.
    const fs::path folder = root_.path() / ("reference" + std::to_string(++references_));
    fs::create_directory(folder);
    EXPECT_TRUE(extract_update_archive(bytes_of(bytes), folder).ok());
    return tree_digest(folder);
  }

  // Only top-level names are gathered; tests compare this set with the bundle name alone to show
  // that nothing was left beside the bundle.
  std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
  }

  // A stand-in authoriser: records its argv, one argument a line, then exits with
  // `code`, or, with code 0, runs the program it was given as the real one would.
  fs::path stand_in(const char* name, int code) {
    const fs::path bin = root_.path() / "bin";
    fs::create_directories(bin);
    fs::permissions(bin, fs::perms::all);
    const fs::path script = bin / name;
    // Every argument goes on its own line into a file named after the script plus ".args", so a
    // test can read back exactly what the authoriser was given and can tell that it ran at all.
    std::string text = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n";
    if (code == 0) {
      // Because of exec "$@", the first recorded argument is the program that actually runs, and
      // the rest are its arguments.
      text += "exec \"$@\"\n";
    } else {
      text += "exit " + std::to_string(code) + "\n";
    }
    write_whole(script, text);
    fs::permissions(script, fs::perms(0755));
    return script;
  }

  windowshell::TargetPlatform platform_with(const fs::path& authoriser) {
    // The path text is stored in the fixture before it goes into the platform, so it stays alive
    // for the whole test.
    authoriser_ = authoriser.string();
    windowshell::TargetPlatform platform = windowshell::linux_platform();
    platform.authoriser = authoriser_;
    return platform;
  }

  // Steps whose folder making in the bundle's own folder is denied, as for a
  // bundle in a folder of another owner, with staging in a folder of the test.
  InstallSteps denied_steps(const windowshell::TargetPlatform& platform) {
    InstallSteps steps = system_install_steps();
    steps.make_folder = [this](std::string& pattern) -> SysStatus {
      // Only folders directly inside apps_ are refused; patterns elsewhere, such as under
      // staging_, go to the real step.
      if (fs::path(pattern).parent_path() == apps_) return {EACCES};
      return make_unique_folder(pattern);
    };
    // platform is captured by value, so the returned steps stay usable after the caller's platform
    // is gone.
    steps.authorised_swap = [platform](const fs::path& a, const fs::path& b) {
      return run_authorised_swap(authorised_swap_argv(platform, kSwapProgramFolder, a, b));
    };
    fs::create_directories(staging_);
    // 01777 is world-writable with the sticky bit, like a shared temporary folder, so a process
    // under another uid can stage there.
    fs::permissions(staging_, fs::perms(01777));
    // The first parent does not exist. The accepted-authorisation test still finds the staged
    // folder in staging_, so a missing parent is passed over for the next one.
    steps.authorised_staging_parents = {root_.path() / "not-there", staging_};
    return steps;
  }

  TempFolder root_;
  // Members are initialised in declaration order, so root_ already exists when apps_ and the paths
  // after it are built from it.
  fs::path apps_ = root_.path() / "apps";
  // No character of the name means anything to the authoriser.
  fs::path bundle_ = apps_ / "Velmoor Varuri $(touch pwned); '\"`x`.app";
  fs::path staging_ = root_.path() / "staging";
  std::string old_digest_;
  std::string authoriser_;
  // A counter behind the reference folder names in digest_of_archive.
  int references_ = 0;
};

TEST_F(UpdateInstall, TheNewBundleReplacesTheOldAndNothingTemporaryStays) {
  const std::string bytes = archive("bundle");
  const std::string new_digest = digest_of_archive(bytes);
  const Result<void> installed = install_update(bytes_of(bytes), bundle_);
  ASSERT_TRUE(installed.ok()) << installed.error();
  EXPECT_EQ(tree_digest(bundle_), new_digest);
  // Temporary folders are made inside apps_ (see denied_steps). A listing of just the bundle name
  // shows that each of them was removed.
  EXPECT_EQ(names_in(apps_), std::set<std::string>{bundle_.filename().string()});
  // The bundle name carries shell command syntax; a missing pwned file here means the name was not
  // run through a shell that created it.
  EXPECT_FALSE(fs::exists(root_.path() / "pwned"));
}

TEST_F(UpdateInstall, ASystemTemporaryFolderOnAnotherFileSystemIsNotNeeded) {
  struct statfs info {};
  if (::statfs("/dev/shm", &info) != 0 || info.f_type != 0x01021994 /* TMPFS_MAGIC */) {
    GTEST_SKIP() << "no tmpfs at /dev/shm";
  }
  // TMPDIR is pointed at a tmpfs folder. A successful install plus an empty folder afterwards show
  // that the install neither needed nor left anything there.
  TempFolder tmpfs(fs::path("/dev/shm"));
  const char* previous = std::getenv("TMPDIR");
  const std::string kept = previous ? previous : "";
  ::setenv("TMPDIR", tmpfs.path().c_str(), 1);
  const std::string bytes = archive("bundle");
  const Result<void> installed = install_update(bytes_of(bytes), bundle_);
  // TMPDIR is restored before any assertion, because a failing ASSERT returns early and would
  // leave it naming a folder that TempFolder is about to remove.
  previous ? ::setenv("TMPDIR", kept.c_str(), 1) : ::unsetenv("TMPDIR");
  ASSERT_TRUE(installed.ok()) << installed.error();
  EXPECT_EQ(tree_digest(bundle_), digest_of_archive(bytes));
  EXPECT_TRUE(fs::is_empty(tmpfs.path()));
}

TEST_F(UpdateInstall, TouchGivesTheBundleANewModificationTime) {
  const auto long_ago = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
  // The time is set a year back. The check only asks for a jump of more than 364 days, which
  // allows for clock coarseness.
  fs::last_write_time(bundle_, long_ago);
  touch_bundle(bundle_);
  EXPECT_GT(fs::last_write_time(bundle_), long_ago + std::chrono::hours(24 * 364));
}

// Which call of which step fails, and with what.
struct Fault {
  const char* name;
  std::map<std::string, int> fail_call;  // step -> the call (from 1) that fails
  bool no_exchange;                      // the file system answers EINVAL to an exchange
  bool new_in_place;                     // the outcome: the new bundle, else the old one
  bool leaves_nothing;                   // no temporary folder stays beside the bundle
};

TEST_F(UpdateInstall, AFailureAtAnyStepLeavesAWholeBundle) {
  const std::string bytes = archive("bundle");
  const std::string new_digest = digest_of_archive(bytes);
  const Fault faults[] = {
      {"temporary folder", {{"make_folder", 1}}, false, false, true},
      {"extraction", {{"extract", 1}}, false, false, true},
      {"exchange", {{"exchange", 1}}, false, false, true},
      {"removal of the old bundle", {{"remove_tree", 1}}, false, true, false},
      {"no exchange, both renames work", {}, true, true, true},
      {"no exchange, backup folder", {{"make_folder", 2}}, true, false, true},
      {"no exchange, first move", {{"move", 1}}, true, false, true},
      {"no exchange, second move", {{"move", 2}}, true, false, true},
      {"no exchange, removal of the old bundle", {{"remove_tree", 1}}, true, true, false},
  };
  for (const Fault& fault : faults) {
    // Each case starts from a freshly made old bundle, since an earlier case may have left the new
    // bundle or leftover folders behind.
    fs::remove_all(apps_);
    fs::create_directory(apps_);
    make_old_bundle();
    std::map<std::string, int> calls;
    // Calls are counted only for steps named in fail_call, because && stops before ++ otherwise.
    // With {"make_folder", 2}, the first folder passes with count 1 and the second fails with
    // count 2.
    auto failing = [&](const std::string& step) { return fault.fail_call.contains(step) && fault.fail_call.at(step) == ++calls[step]; };

    const InstallSteps real = system_install_steps();
    InstallSteps steps = real;
    steps.make_folder = [&](std::string& pattern) {
      return failing("make_folder") ? SysStatus{EIO} : real.make_folder(pattern);
    };
    steps.extract = [&](std::span<const std::uint8_t> archive, const fs::path& into) -> Result<void> {
      if (!failing("extract")) return real.extract(archive, into);
      (void)real.extract(archive, into);  // a failure after everything was written
      return Error{"No space left on device"};
    };
    steps.exchange = [&](const fs::path& a, const fs::path& b) {
      // When every exchange answers EINVAL, install_update takes its path of two renames, and the
      // "no exchange" cases fail those renames one at a time.
      if (fault.no_exchange) return SysStatus{EINVAL};
      return failing("exchange") ? SysStatus{EIO} : real.exchange(a, b);
    };
    steps.move = [&](const fs::path& from, const fs::path& to) {
      return failing("move") ? SysStatus{EIO} : real.move(from, to);
    };
    steps.remove_tree = [&](const fs::path& folder) -> Result<void> {
      return failing("remove_tree") ? Result<void>(Error{"busy"}) : real.remove_tree(folder);
    };

    const Result<void> installed = install_update(bytes_of(bytes), bundle_, steps);
    EXPECT_EQ(installed.ok(), fault.new_in_place) << fault.name;
    // Whatever fails, the bundle path must hold one of the two whole trees; a half-swapped tree
    // matches neither digest.
    EXPECT_EQ(tree_digest(bundle_), fault.new_in_place ? new_digest : old_digest_) << fault.name;
    // A failed removal of the old bundle may leave its folder beside the bundle, so only the other
    // cases check the listing.
    if (fault.leaves_nothing) {
      EXPECT_EQ(names_in(apps_), std::set<std::string>{bundle_.filename().string()}) << fault.name;
    }
  }
}

TEST_F(UpdateInstall, HostileArchivesLeaveTheBundleAsItWas) {
  // Every hostile kind must be refused, leaving the old tree and no staging folder behind.
  for (const char* kind : {"dotdot", "absolute", "symlink-then-through", "hardlink-outside", "device", "fifo",
                           "empty-path", "empty"}) {
    const Result<void> installed = install_update(bytes_of(archive(kind)), bundle_);
    EXPECT_FALSE(installed.ok()) << kind;
    EXPECT_EQ(tree_digest(bundle_), old_digest_) << kind;
    EXPECT_EQ(names_in(apps_), std::set<std::string>{bundle_.filename().string()}) << kind;
  }
  const std::string truncated = archive("large", 20);
  // Half the gzip stream of a 20-file archive must fail without touching the bundle.
  ASSERT_FALSE(install_update(bytes_of(truncated.substr(0, truncated.size() / 2)), bundle_).ok());
  EXPECT_EQ(tree_digest(bundle_), old_digest_);
  // A set-uid entry is neutralised rather than refused.
  ASSERT_TRUE(install_update(bytes_of(archive("setuid")), bundle_).ok());
  EXPECT_EQ(fs::status(bundle_ / "suid").permissions(), fs::perms(0755));
}

TEST_F(UpdateInstall, AnAcceptedAuthorisationSwapsThroughTheFixedCommand) {
  const fs::path authoriser = stand_in("accepting", 0);
  const std::string bytes = archive("bundle");
  // `denied_steps` refuses every folder inside apps_, so the install can only finish through the
  // authoriser, whose script passes its arguments to the real swap program.
  const Result<void> installed = install_update(bytes_of(bytes), bundle_, denied_steps(platform_with(authoriser)));
  ASSERT_TRUE(installed.ok()) << installed.error();
  EXPECT_EQ(tree_digest(bundle_), digest_of_archive(bytes));

  std::vector<std::string> argv;
  std::istringstream recorded(read_whole(authoriser.string() + ".args"));
  for (std::string line; std::getline(recorded, line);) argv.push_back(line);
  // Exactly three arguments are expected: the swap program from the build folder, a staged folder
  // inside staging_, and the bundle path as one unsplit argument despite its quotes, spaces and $(
  // ).
  ASSERT_EQ(argv.size(), 3u);
  EXPECT_EQ(argv[0], (fs::path(kSwapProgramFolder) / "appshell-update-swap").string());
  EXPECT_EQ(fs::path(argv[1]).parent_path(), staging_);
  EXPECT_EQ(argv[2], bundle_.string());
  // An empty staging_ afterwards shows that the staged folder did not stay behind.
  EXPECT_TRUE(fs::is_empty(staging_));
  EXPECT_FALSE(fs::exists(root_.path() / "pwned"));
}

// A folder that may be written but a bundle that may not be renamed (a sticky
// folder, a bundle of another owner): the authorised swap from beside the bundle.
TEST_F(UpdateInstall, ADeniedExchangeGoesThroughTheAuthoriser) {
  const fs::path authoriser = stand_in("accepting", 0);
  const windowshell::TargetPlatform platform = platform_with(authoriser);
  InstallSteps steps = system_install_steps();
  // Every exchange answers EPERM, while folder making in apps_ still works. Staging therefore
  // happens beside the bundle, and only the swap goes through the authoriser.
  steps.exchange = [](const fs::path&, const fs::path&) { return SysStatus{EPERM}; };
  steps.authorised_swap = [&](const fs::path& a, const fs::path& b) { return run_authorised_swap(authorised_swap_argv(platform, kSwapProgramFolder, a, b)); };
  const std::string bytes = archive("bundle");
  const Result<void> installed = install_update(bytes_of(bytes), bundle_, steps);
  ASSERT_TRUE(installed.ok()) << installed.error();
  EXPECT_EQ(tree_digest(bundle_), digest_of_archive(bytes));
  EXPECT_EQ(names_in(apps_), std::set<std::string>{bundle_.filename().string()});
}

TEST_F(UpdateInstall, ARefusedOrFailedAuthorisationKeepsTheOldBundle) {
  // Every non-zero exit gives the same kSwapFailed error, whatever its value. The .args file shows
  // the authoriser was really started each time.
  for (const auto& [name, code] : std::vector<std::pair<const char*, int>>{
           {"dismissed", 126}, {"no-agent", 127}, {"swap-failed", 1}}) {
    const fs::path authoriser = stand_in(name, code);
    const Result<void> installed =
        install_update(bytes_of(archive("bundle")), bundle_, denied_steps(platform_with(authoriser)));
    ASSERT_FALSE(installed.ok()) << name;
    EXPECT_EQ(installed.error(), kSwapFailed) << name;
    EXPECT_EQ(tree_digest(bundle_), old_digest_) << name;
    EXPECT_TRUE(fs::exists(authoriser.string() + ".args")) << name;
    EXPECT_TRUE(fs::is_empty(staging_)) << name;
  }
  // An authoriser path with no file behind it gives the same error as a refusal.
  const Result<void> missing =
      install_update(bytes_of(archive("bundle")), bundle_, denied_steps(platform_with(root_.path() / "no-authoriser")));
  EXPECT_EQ(missing.error(), kSwapFailed);
  EXPECT_EQ(tree_digest(bundle_), old_digest_);
}

// A process that really may not write the bundle's folder reaches the authoriser.
TEST_F(UpdateInstall, ABundleFolderThisUserMayNotWriteReachesTheAuthoriser) {
  // Folder permissions do not stop root, so as root the child instead drops to uid and gid 65534
  // below.
  const bool root = ::geteuid() == 0;
  // 0555 lets others enter and list apps_ but not create or rename in it, so making a folder
  // beside the bundle really fails.
  if (!root) fs::permissions(apps_, fs::perms(0555));
  const fs::path authoriser = stand_in("refusing", 126);
  const windowshell::TargetPlatform platform = platform_with(authoriser);
  const std::string bytes = archive("bundle");
  fs::create_directories(staging_);
  fs::permissions(staging_, fs::perms(01777));

  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  // The install runs in a forked child so that, under root, it can drop its ids without affecting
  // the test process. The result text comes back through the pipe.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(report[0]);
    // The order matters: groups first, then gid, then uid, since after the uid drop the others may
    // no longer be changed. Exit code 2 marks a failed drop, which the exit-status check below
    // catches.
    if (root && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    InstallSteps steps = system_install_steps();
    steps.authorised_swap = [&](const fs::path& a, const fs::path& b) { return run_authorised_swap(authorised_swap_argv(platform, kSwapProgramFolder, a, b)); };
    steps.authorised_staging_parents = {staging_};
    const Result<void> installed = install_update(bytes_of(bytes), bundle_, steps);
    const std::string text = installed.ok() ? "installed" : installed.error();
    (void)!::write(report[1], text.data(), text.size());
    ::_exit(0);
  }
  ::close(report[1]);
  std::string text;
  char buffer[256];
  // Reads until end of file, which arrives when the child exits and its write end closes; the
  // parent closed its own copy above.
  for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  ::close(report[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // Permissions are restored before the assertions, so TempFolder can still remove apps_ even if
  // one of them fails.
  if (!root) fs::permissions(apps_, fs::perms(0755));

  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The script refuses with 126, so getting kSwapFailed shows the install reached the authoriser
  // rather than failing earlier on the denied folder.
  EXPECT_EQ(text, kSwapFailed);
  EXPECT_TRUE(fs::exists(authoriser.string() + ".args"));
  EXPECT_EQ(tree_digest(bundle_), old_digest_);
  EXPECT_EQ(names_in(apps_), std::set<std::string>{bundle_.filename().string()});
  EXPECT_TRUE(fs::is_empty(staging_));
}

// Installs of a large archive killed at many instants: after each kill the bundle
// path holds one whole bundle, the old or the new.
TEST_F(UpdateInstall, AKilledInstallLeavesOneWholeBundle) {
  // 300 and 301 files give two different trees, so each completed install changes the digest.
  const std::string first = archive("large", 300);
  const std::string second = archive("large", 301);
  const std::string first_digest = digest_of_archive(first);
  const std::string second_digest = digest_of_archive(second);

  const auto started = std::chrono::steady_clock::now();
  // This timed install also puts the first tree in place, so the kill instants scale to how long
  // an install takes on this machine.
  ASSERT_TRUE(install_update(bytes_of(first), bundle_).ok());
  const auto duration = std::chrono::steady_clock::now() - started;

  constexpr int kKills = 40;
  std::set<std::string> seen;
  std::string current = first_digest;
  for (int i = 0; i < kKills; ++i) {
    // The install always targets the tree not currently present, so any completed install shows up
    // as a change of digest.
    const std::string& next = current == first_digest ? second : first;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      (void)install_update(bytes_of(next), bundle_);
      ::_exit(0);
    }
    // Instants spread over the whole install and a little past its end; the
    // last install runs to its end, so the bundle has changed at least once.
    if (i + 1 < kKills) {
      // The delay grows from zero for i = 0 to duration * 190 / 160, about 1.19 installs, for i =
      // 38.
      std::this_thread::sleep_for(duration * i * 5 / (4 * kKills));
      ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    current = tree_digest(bundle_);
    ASSERT_TRUE(current == first_digest || current == second_digest) << "kill " << i;
    seen.insert(current);
  }
  // Both trees must have been seen: the last, unkilled install puts in the tree other than the one
  // recorded before it.
  EXPECT_EQ(seen.size(), 2u);
}

}  // namespace
}  // namespace appshell::shell
