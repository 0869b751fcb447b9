#pragma once
// Unpacking a verified update archive (gzip-compressed tar) from memory into the
// folder that becomes the new application bundle.
#include <cstdint>
#include <filesystem>
#include <span>

#include "base/result.h"

namespace appshell::shell {

// Writes every entry of `archive` below `folder` (an existing, empty folder) with
// the first component of its path dropped: folders, files, symbolic and hard links
// with their permission bits, set-uid and set-gid bits cleared. An entry that would
// land outside `folder` (a ".." component, an absolute path, a path or hard-link
// target through a symbolic link, a link target outside the archive), a device,
// FIFO or socket entry, a non-folder entry with nothing left of its path, an archive
// with no entry, or a damaged stream fails the whole extraction, and `folder` is
// removed.
Result<void> extract_update_archive(std::span<const std::uint8_t> archive, const std::filesystem::path& folder);

}  // namespace appshell::shell
