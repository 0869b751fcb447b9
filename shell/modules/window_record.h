#pragma once
// One window's saved size, position and state, the table of them by window label,
// and the text form in which the table is kept on disk.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "base/result.h"

namespace appshell::shell {

// The aspects of a window that are saved and applied, one bit each.
enum StateFlag : std::uint32_t {
  kStateSize = 1,         // width, height
  kStatePosition = 2,     // x, y, prev_x, prev_y
  kStateMaximized = 4,
  kStateVisible = 8,
  kStateDecorations = 16,
  kStateFullscreen = 32,
};
inline constexpr std::uint32_t kAllStateFlags = 63;

// Sizes are the inner (content) size, positions the frame's outer top-left corner,
// both in physical pixels.
struct WindowRecord {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t prev_x = 0;  // x before the most recent move
  std::int32_t prev_y = 0;
  bool maximized = false;
  bool visible = true;
  bool decorated = true;
  bool fullscreen = false;
  bool operator==(const WindowRecord&) const = default;
};

// A stored record equal to this one counts as no record.
inline constexpr WindowRecord kDefaultWindowRecord{};

using WindowRecordTable = std::map<std::string, WindowRecord, std::less<>>;

// Reads the whole text as one table. Each record is an object with the ten keys in
// any order, each exactly once (other keys skipped whatever their value), or an array
// of the ten values in the order of WindowRecord; integers only, each within its
// field's range; only whitespace after the top-level object. A label given twice
// keeps its last record. Any fault refuses the whole text.
Result<WindowRecordTable> read_window_records(std::string_view text);

// The table as indented JSON: two spaces a level, the ten keys in field order, no
// line break after the last brace; "{}" for an empty table.
std::string write_window_records(const WindowRecordTable& table);

}  // namespace appshell::shell
