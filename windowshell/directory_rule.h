#pragma once
// The user's and the application's folders that the path module answers, and the
// rule by which a platform finds each one, as data of the target table.
#include <optional>
#include <string_view>

namespace appshell::windowshell {

// The numbers are the page's: its path namespace names the folders by them.
enum class BaseDirectory {
  kAudio = 1,
  kCache,
  kConfig,
  kData,
  kLocalData,
  kDocument,
  kDownload,
  kPicture,
  kPublic,
  kVideo,
  kResource,
  kTemp,
  kAppConfig,
  kAppData,
  kAppLocalData,
  kAppCache,
  kAppLog,
  kDesktop,
  kExecutable,
  kFont,
  kHome,
  kRuntime,
  kTemplate,
};

inline constexpr int kFirstBaseDirectory = static_cast<int>(BaseDirectory::kAudio);
inline constexpr int kLastBaseDirectory = static_cast<int>(BaseDirectory::kTemplate);

enum class DirectorySource {
  kUnderHome,   // $HOME, then `home_relative`
  kVariable,    // $`name` when set and absolute; else $HOME then `home_relative`, else
                // `fixed`, else no folder
  kUserFolder,  // the `name` entry of the user-dirs file; else $HOME then
                // `home_relative`, else no folder
  kBundle,      // the installed bundle, then `relative`
  kBelow,       // the `base` folder, then `relative`
};

struct DirectoryRule {
  BaseDirectory kind;
  DirectorySource source;
  std::string_view name{};  // kVariable: the environment variable; kUserFolder: the file's key
  std::optional<std::string_view> home_relative{};
  std::string_view fixed{};
  BaseDirectory base = BaseDirectory::kHome;
  std::string_view relative{};
  // An application's own folder: the bundle identifier, then `app_relative`, below
  // the folder found above.
  bool app_folder = false;
  std::string_view app_relative{};
};

}  // namespace appshell::windowshell
