/*
 * Checks the per-platform fact tables and the path rules built on them. Each TargetPlatform is
 * plain data that installed_bundle_path and application_support_folder read, so the rules differ
 * only by the table passed in, and target_platform picks the table for the build. ScopedEnv lets
 * the support-folder cases set HOME and XDG_DATA_HOME for one test and restores both afterwards.
 */
#include "windowshell/target_platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace appshell::windowshell {
namespace {

TEST(TargetPlatform, MacosEntryHoldsTheMacosFacts) {
  const TargetPlatform& mac = macos_platform();
  EXPECT_EQ(mac.eol, "\n");
  EXPECT_EQ(mac.os_type, "macos");
  EXPECT_EQ(mac.platform, "macos");
  EXPECT_EQ(mac.family, "unix");
  EXPECT_EQ(mac.arch, "x86_64");
  EXPECT_EQ(mac.exe_extension, "");
  EXPECT_EQ(mac.opener, "/usr/bin/open");
  EXPECT_EQ(mac.support_home_relative, "Library/Application Support");
  EXPECT_EQ(mac.update_staging, UpdateStaging::kSystemTempFolder);
  EXPECT_EQ(mac.update_backup_name, "current_app");
  EXPECT_EQ(mac.authoriser, "/usr/bin/osascript");
  EXPECT_TRUE(mac.swap_program.empty());
  EXPECT_EQ(mac.shortcut_modifier, "metaKey");  // Command
  EXPECT_EQ(mac.inspector_modifier, "altKey");  // Option
}

TEST(TargetPlatform, UpdaterWordsAndBundleRuleAreData) {
  EXPECT_EQ(macos_platform().update_os, "darwin");
  EXPECT_EQ(macos_platform().update_bundle_type, "app");
  EXPECT_EQ(macos_platform().bundle_marker, "Contents/MacOS");
  // Two levels above the executable's folder, which matches the first macOS bundle case below.
  EXPECT_EQ(macos_platform().bundle_levels_up, 2u);
  EXPECT_EQ(linux_platform().update_os, "linux");
  EXPECT_EQ(linux_platform().update_bundle_type, "app");
  EXPECT_EQ(linux_platform().bundle_marker, "");
}

TEST(TargetPlatform, InstalledBundleFollowsThePlatformRule) {
  struct Case {
    const TargetPlatform* platform;
    const char* executable;
    std::optional<std::string> bundle;
  };
  // On macOS an absolute path inside the Contents/MacOS marker gives the folder two levels above
  // the marker, and climbing stops at the root. Any other absolute path gives the executable's own
  // folder. Linux has no marker, so a Contents/MacOS folder there is kept as it is. A relative or
  // empty path gives nothing on both platforms.
  const Case cases[] = {
      {&macos_platform(), "/Applications/Velm.app/Contents/MacOS/velm-app", "/Applications/Velm.app"},
      {&macos_platform(), "/Contents/MacOS/velm-app", "/"},
      {&macos_platform(), "Contents/MacOS/velm-app", std::nullopt},
      {&macos_platform(), "/opt/velm/velm-app", "/opt/velm"},
      {&macos_platform(), "velm-app", std::nullopt},
      {&linux_platform(), "/opt/velm/Contents/MacOS/velm-app", "/opt/velm/Contents/MacOS"},
      {&linux_platform(), "/usr/bin/velm-app", "/usr/bin"},
      {&linux_platform(), "/velm-app", "/"},
      {&linux_platform(), "velm-app", std::nullopt},
      {&linux_platform(), "", std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<std::filesystem::path> bundle = installed_bundle_path(c.executable, *c.platform);
    if (c.bundle) {
      ASSERT_TRUE(bundle.has_value()) << c.executable;
      EXPECT_EQ(bundle->string(), *c.bundle) << c.executable;
    } else {
      EXPECT_FALSE(bundle.has_value()) << c.executable << " gave " << bundle->string();
    }
  }
}

TEST(TargetPlatform, LinuxEntryHoldsLinuxOwnFacts) {
  const TargetPlatform& lin = linux_platform();
  EXPECT_EQ(lin.os_type, "linux");
  EXPECT_EQ(lin.platform, "linux");
  EXPECT_EQ(lin.family, "unix");
  EXPECT_EQ(lin.opener, "xdg-open");
  EXPECT_EQ(lin.exe_extension, "");
  EXPECT_EQ(lin.update_staging, UpdateStaging::kBesideBundle);
  EXPECT_EQ(lin.authoriser, "pkexec");
  EXPECT_EQ(lin.swap_program, "appshell-update-swap");
  // X reports no meta state for any key: Control, as the desktop's own zoom keys.
  EXPECT_EQ(lin.shortcut_modifier, "ctrlKey");
  EXPECT_EQ(lin.inspector_modifier, "shiftKey");
#if defined(__x86_64__)
  // Only these two architectures are checked, and any other build leaves arch unchecked.
  EXPECT_EQ(lin.arch, "x86_64");
#elif defined(__aarch64__)
  EXPECT_EQ(lin.arch, "aarch64");
#endif
}

// Compares addresses, so target_platform must return the same static entry and not a copy.
TEST(TargetPlatform, BuildPicksTheRunningPlatform) {
#if defined(__linux__)
  EXPECT_EQ(&target_platform(), &linux_platform());
#elif defined(__APPLE__)
  EXPECT_EQ(&target_platform(), &macos_platform());
#endif
}

// Sets or clears an environment variable for one scope.
class ScopedEnv {
 public:
  // Saves the old value before changing it, so the destructor can put it back, or unset the
  // variable if there was none. A null value means unset.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Kept as a raw pointer, so the name must outlive the guard; the tests pass string literals.
  const char* name_;
  std::optional<std::string> old_;
};

struct SupportCase {
  const char* name;
  bool macos;
  const char* home;
  const char* xdg;
  std::optional<std::string> expected;
};

class SupportFolder : public ::testing::TestWithParam<SupportCase> {};

TEST_P(SupportFolder, FollowsThePlatformRule) {
  const SupportCase& c = GetParam();
  ScopedEnv home("HOME", c.home);
  ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
  auto folder = application_support_folder(c.macos ? macos_platform() : linux_platform());
  if (c.expected) {
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(folder->string(), *c.expected);
  } else {
    EXPECT_FALSE(folder.has_value());
  }
}

// macOS joins HOME with Library/Application Support and gives nothing without HOME. Linux takes
// XDG_DATA_HOME only when it is absolute and nonempty, otherwise HOME/.local/share, and gives
// nothing when both are missing.
INSTANTIATE_TEST_SUITE_P(
    Cases, SupportFolder,
    ::testing::Values(
        SupportCase{"MacosUnderHome", true, "/home/ann", "/xdg", "/home/ann/Library/Application Support"},
        SupportCase{"MacosWithoutHome", true, nullptr, "/xdg", std::nullopt},
        SupportCase{"LinuxXdgDataHome", false, "/home/ann", "/xdg/data", "/xdg/data"},
        SupportCase{"LinuxRelativeXdgIgnored", false, "/home/ann", "rel/data", "/home/ann/.local/share"},
        SupportCase{"LinuxEmptyXdgIgnored", false, "/home/ann", "", "/home/ann/.local/share"},
        SupportCase{"LinuxNoXdg", false, "/home/ann", nullptr, "/home/ann/.local/share"},
        SupportCase{"LinuxNothing", false, nullptr, nullptr, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace appshell::windowshell
