// The folders of both targets' tables, with the environment and files given to the
// function rather than taken from this process.
#include "windowshell/base_directory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace appshell::windowshell {
namespace {

using enum BaseDirectory;
using Env = std::map<std::string, std::string, std::less<>>;

// The bundle identifier that the app folders append under their base.
constexpr const char* kId = "com.harrowfield.velm-app";

// Holds every input the resolver gets, so no folder depends on this process's real environment or
// disk.
struct World {
  Env env{};
  std::map<std::string, std::string> files{};  // user-dirs files by path
  std::string executable = "/opt/velm/velm-app";
  std::string identifier = kId;
  std::vector<std::string> asked{};  // the user-dirs paths read
};

// The lambdas capture world by reference, so the facts must not outlive it. Every user-dirs read
// is recorded in asked. A path starting with /unreadable yields a read error, while a file that
// does not exist yields an empty optional, not an error.
DirectoryFacts facts_of(World& world) {
  DirectoryFacts facts;
  facts.environment = [&world](std::string_view name) -> std::optional<std::string> {
    auto found = world.env.find(name);
    if (found == world.env.end()) return std::nullopt;
    return found->second;
  };
  facts.read_user_dirs = [&world](const std::string& path) -> Result<std::optional<std::string>> {
    world.asked.push_back(path);
    if (path.starts_with("/unreadable")) return Error{"cannot read " + path};
    auto found = world.files.find(path);
    if (found == world.files.end()) return std::optional<std::string>{};
    return std::optional<std::string>{found->second};
  };
  facts.executable = world.executable;
  facts.identifier = world.identifier;
  return facts;
}

// Turns a failure into "error: " plus its message, so successes and failures compare as plain
// strings.
std::string answer(BaseDirectory kind, const TargetPlatform& platform, World& world) {
  Result<std::string> folder = resolve_base_directory(kind, platform, facts_of(world));
  return folder ? *folder : "error: " + folder.error();
}

struct Case {
  BaseDirectory kind;
  std::string expected;
};

// The streamed text names the case's folder, so a mismatch shows which folder failed.
void expect_all(const std::vector<Case>& cases, const TargetPlatform& platform, World& world, const char* what) {
  for (const Case& c : cases)
    EXPECT_EQ(answer(c.kind, platform, world), c.expected) << what << ": " << base_directory_name(c.kind);
}

// With only HOME set, each Linux folder falls back to its default under HOME. App folders append
// the identifier; AppLog is AppData plus /logs; Resource is the executable's folder, /opt/velm.
// Desktop still has a default, but Audio and Template fail when the user-dirs file lacks their
// keys. Runtime has no default at all.
TEST(BaseDirectory, LinuxDefaultsUnderHome) {
  World world{.env = {{"HOME", "/home/u"}}};
  expect_all({{kHome, "/home/u"},
              {kCache, "/home/u/.cache"},
              {kConfig, "/home/u/.config"},
              {kData, "/home/u/.local/share"},
              {kLocalData, "/home/u/.local/share"},
              {kAppConfig, "/home/u/.config/com.harrowfield.velm-app"},
              {kAppData, "/home/u/.local/share/com.harrowfield.velm-app"},
              {kAppLocalData, "/home/u/.local/share/com.harrowfield.velm-app"},
              {kAppCache, "/home/u/.cache/com.harrowfield.velm-app"},
              {kAppLog, "/home/u/.local/share/com.harrowfield.velm-app/logs"},
              {kExecutable, "/home/u/.local/bin"},
              {kFont, "/home/u/.local/share/fonts"},
              {kTemp, "/tmp"},
              {kResource, "/opt/velm"},
              {kDesktop, "/home/u/Desktop"},
              {kAudio, "error: no Audio folder: XDG_MUSIC_DIR is not set in /home/u/.config/user-dirs.dirs"},
              {kTemplate, "error: no Template folder: XDG_TEMPLATES_DIR is not set in /home/u/.config/user-dirs.dirs"},
              {kRuntime, "error: no Runtime folder: $XDG_RUNTIME_DIR is not set to an absolute path"}},
             linux_platform(), world, "defaults");
}

// Absolute variables are used as given: "/data/" keeps its trailing slash for Data, yet AppData
// joins it with one slash. The user-dirs file is read under the config home. $HOME expands,
// absolute values stand, and the relative value "Videos" counts as unset.
TEST(BaseDirectory, LinuxVariablesWinWhenAbsoluteAndAreIgnoredWhenRelative) {
  World world{.env = {{"HOME", "/home/u"},
                      {"XDG_CONFIG_HOME", "/cfg"},
                      {"XDG_DATA_HOME", "/data/"},
                      {"XDG_CACHE_HOME", "/cache"},
                      {"XDG_BIN_HOME", "/bin2"},
                      {"XDG_RUNTIME_DIR", "/run/user/1000"},
                      {"TMPDIR", "/var/tmp"}},
              .files = {{"/cfg/user-dirs.dirs",
                         "XDG_MUSIC_DIR=\"$HOME/Music\"\nXDG_DESKTOP_DIR=\"/srv/desk\"\nXDG_VIDEOS_DIR=\"Videos\"\n"}}};
  expect_all({{kConfig, "/cfg"},
              {kAppConfig, "/cfg/com.harrowfield.velm-app"},
              {kData, "/data/"},
              {kAppData, "/data/com.harrowfield.velm-app"},
              {kFont, "/data/fonts"},
              {kAppCache, "/cache/com.harrowfield.velm-app"},
              {kExecutable, "/bin2"},
              {kRuntime, "/run/user/1000"},
              {kTemp, "/var/tmp"},
              {kAudio, "/home/u/Music"},
              {kDesktop, "/srv/desk"},
              {kVideo, "error: no Video folder: XDG_VIDEOS_DIR is not set in /cfg/user-dirs.dirs"}},
             linux_platform(), world, "absolute");
  // The first user-dirs path read sits under XDG_CONFIG_HOME, not under HOME.
  EXPECT_EQ(world.asked.front(), "/cfg/user-dirs.dirs");

  // Relative and empty values are ignored as if unset, so each folder falls back to its HOME
  // default or to /tmp, and Runtime still fails.
  World relative{.env = {{"HOME", "/home/u"},
                         {"XDG_CONFIG_HOME", "cfg"},
                         {"XDG_DATA_HOME", "./data"},
                         {"XDG_CACHE_HOME", ""},
                         {"XDG_RUNTIME_DIR", "run"},
                         {"TMPDIR", "tmp"}}};
  expect_all({{kConfig, "/home/u/.config"},
              {kData, "/home/u/.local/share"},
              {kCache, "/home/u/.cache"},
              {kTemp, "/tmp"},
              {kRuntime, "error: no Runtime folder: $XDG_RUNTIME_DIR is not set to an absolute path"}},
             linux_platform(), relative, "relative");
  // With XDG_CONFIG_HOME relative, the user-dirs file for Document is read from HOME's default
  // config folder, and it is read only once.
  relative.asked.clear();
  (void)answer(kDocument, linux_platform(), relative);
  EXPECT_EQ(relative.asked, std::vector<std::string>{"/home/u/.config/user-dirs.dirs"});
}

TEST(BaseDirectory, MissingHomeUnreadableFileAndAnIdentifierThatIsNoFolderName) {
  // A relative HOME counts as missing, so every folder built from HOME fails. Cache and AppCache
  // still resolve from the absolute XDG_CACHE_HOME.
  World homeless{.env = {{"XDG_CACHE_HOME", "/cache"}, {"HOME", "home/u"}}};
  expect_all({{kHome, "error: no Home folder: $HOME is not set to an absolute path"},
              {kConfig, "error: no Config folder: $HOME is not set to an absolute path"},
              {kAudio, "error: no Audio folder: $HOME is not set to an absolute path"},
              {kCache, "/cache"},
              {kAppCache, "/cache/com.harrowfield.velm-app"}},
             linux_platform(), homeless, "no home");

  // A failed read puts the reader's own message into the folder's error.
  World unreadable{.env = {{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/unreadable"}}};
  EXPECT_EQ(answer(kDownload, linux_platform(), unreadable),
            "error: no Download folder: cannot read /unreadable/user-dirs.dirs");

  // An empty identifier, dot, dot-dot, or any identifier containing a slash cannot be a single
  // folder name, so app folders fail.
  for (const char* id : {"", ".", "..", "a/b", "../x"}) {
    World world{.env = {{"HOME", "/home/u"}}, .identifier = id};
    EXPECT_EQ(answer(kAppData, linux_platform(), world),
              std::string("error: no AppData folder: the bundle identifier \"") + id + "\" is not a folder name");
  }
  // With no executable path, Resource has nothing to take a folder from.
  World no_program{.env = {{"HOME", "/home/u"}}, .executable = ""};
  EXPECT_EQ(answer(kResource, linux_platform(), no_program),
            "error: no Resource folder: the program's path is not known");
}

// The macOS table ignores the XDG variables: Config stays under Library, and Runtime fails
// although XDG_RUNTIME_DIR is set. TMPDIR is kept with its trailing slash. Resource is
// Contents/Resources beside Contents/MacOS, AppLog sits under Library/Logs, and three folders have
// no macOS answer.
TEST(BaseDirectory, MacosTableAsData) {
  World world{.env = {{"HOME", "/Users/u"},
                      {"TMPDIR", "/var/folders/xy/T/"},
                      {"XDG_CONFIG_HOME", "/cfg"},
                      {"XDG_RUNTIME_DIR", "/run/user/501"}},
              .executable = "/Applications/Velmoor Varuri.app/Contents/MacOS/velm-app"};
  expect_all({{kHome, "/Users/u"},
              {kAudio, "/Users/u/Music"},
              {kCache, "/Users/u/Library/Caches"},
              {kConfig, "/Users/u/Library/Application Support"},
              {kData, "/Users/u/Library/Application Support"},
              {kLocalData, "/Users/u/Library/Application Support"},
              {kDocument, "/Users/u/Documents"},
              {kDownload, "/Users/u/Downloads"},
              {kPicture, "/Users/u/Pictures"},
              {kPublic, "/Users/u/Public"},
              {kVideo, "/Users/u/Movies"},
              {kDesktop, "/Users/u/Desktop"},
              {kFont, "/Users/u/Library/Fonts"},
              {kTemp, "/var/folders/xy/T/"},
              {kResource, "/Applications/Velmoor Varuri.app/Contents/Resources"},
              {kAppConfig, "/Users/u/Library/Application Support/com.harrowfield.velm-app"},
              {kAppData, "/Users/u/Library/Application Support/com.harrowfield.velm-app"},
              {kAppLocalData, "/Users/u/Library/Application Support/com.harrowfield.velm-app"},
              {kAppCache, "/Users/u/Library/Caches/com.harrowfield.velm-app"},
              {kAppLog, "/Users/u/Library/Logs/com.harrowfield.velm-app"},
              {kExecutable, "error: no Executable folder on macos"},
              {kRuntime, "error: no Runtime folder on macos"},
              {kTemplate, "error: no Template folder on macos"}},
             macos_platform(), world, "macos");
  EXPECT_TRUE(world.asked.empty());  // no user-dirs file on macOS
}

// The page's path namespace names the folders by number; every number it names is
// the folder of that name here, and each table answers for every one of them.
TEST(BaseDirectory, EveryFolderThePageNamesIsKnownByItsNumber) {
  // Reads the page script from the source tree; if it is missing, the text is empty and the find
  // below fails the assertion.
  std::ifstream in(std::string(APPSHELL_SOURCE_DIR) + "/context/scripts/api_core.js");
  std::stringstream script;
  script << in.rdbuf();
  const std::string text = script.str();
  const std::size_t start = text.find("const BaseDirectory = Object.freeze({");
  ASSERT_NE(start, std::string::npos);
  // The block runs from the object's opening up to its first "});". The regex counts only name:
  // number pairs that are followed by a comma.
  const std::string block = text.substr(start, text.find("});", start) - start);
  const std::regex entry(R"((\w+): (\d+),)");
  int named = 0;
  for (auto it = std::sregex_iterator(block.begin(), block.end(), entry); it != std::sregex_iterator(); ++it) {
    const int number = std::stoi((*it)[2]);
    EXPECT_EQ(base_directory_name(static_cast<BaseDirectory>(number)), (*it)[1].str());
    ++named;
  }
  // The number of pairs found must equal the size of the enum's range.
  EXPECT_EQ(named, kLastBaseDirectory - kFirstBaseDirectory + 1);
  // A Linux world where every folder has what it needs: HOME, an absolute runtime folder, and a
  // user-dirs file with the keys the table reads.
  World world{.env = {{"HOME", "/home/u"}, {"XDG_RUNTIME_DIR", "/run/u"}},
              .files = {{"/home/u/.config/user-dirs.dirs",
                         "XDG_MUSIC_DIR=\"$HOME/m\"\nXDG_DOCUMENTS_DIR=\"$HOME/d\"\nXDG_DOWNLOAD_DIR=\"$HOME/dl\"\n"
                         "XDG_PICTURES_DIR=\"$HOME/p\"\nXDG_PUBLICSHARE_DIR=\"$HOME/pub\"\nXDG_VIDEOS_DIR=\"$HOME/v\"\n"
                         "XDG_TEMPLATES_DIR=\"$HOME/t\"\n"}}};
  // Every number in the enum's range must then resolve without error on Linux.
  for (int n = kFirstBaseDirectory; n <= kLastBaseDirectory; ++n) {
    const auto kind = static_cast<BaseDirectory>(n);
    EXPECT_TRUE(resolve_base_directory(kind, linux_platform(), facts_of(world)).ok()) << base_directory_name(kind);
  }
}

}  // namespace
}  // namespace appshell::windowshell
