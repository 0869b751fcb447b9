#pragma once
// Where the window-state file lives, and reading and replacing it whole.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "shell/modules/window_record.h"
#include "windowshell/target_platform.h"

namespace appshell::shell {

// `platform`'s application-support folder, then `bundle_id`, then `file_name`; none
// without a home folder.
std::optional<std::filesystem::path> window_state_path(const windowshell::TargetPlatform& platform,
                                                       std::string_view bundle_id, std::string_view file_name);

// The table kept at `path`; empty when the file is missing, unreadable or malformed
// (a malformed file is replaced at the next save).
WindowRecordTable load_window_records(const std::filesystem::path& path);

// Replaces the file at `path` with `text` so that, whatever the instant of a crash,
// a full disk or a short write, the path names either the old file or the whole new
// one: the text goes to a new file in the same folder (mode 0666 less the mask),
// which is flushed to disk and renamed over `path`. Missing folders are made first
// (0777 less the mask). A failure removes the new file and leaves the old one.
Result<void> replace_file_atomically(const std::filesystem::path& path, std::string_view text);

}  // namespace appshell::shell
