#pragma once
// The "window-state" module: keeps the size, position and state of every labelled
// window between runs in one file, read once at start and written at exit.
//
// Threads: everything here runs on the main thread (window notices, adoption, the
// exit event, and the two commands that touch windows). The table lock is held while
// windows are queried, and window queries run on the main thread: a lock holder on
// another thread would wait for the main thread while the main thread waits for the
// lock in a notice.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "base/result.h"
#include "shell/modules/window_record.h"
#include "windowshell/app.h"
#include "windowshell/module.h"

namespace appshell::shell {

// Copies the aspects of `aspects` from the live window into `record`. Size and position
// are taken only while the window is neither maximized nor minimized, a size only when
// both sides are above 0; prev_x and prev_y are left alone. The first failing query
// ends it; what was set before stays set.
Result<void> refresh_window_state(windowshell::Window& window, WindowRecord& record, std::uint32_t aspects);

// Held while a saved record is being applied. The notice handlers only look whether
// it is held (they never wait for it), so the moves and resizes a restore causes
// itself are dropped, also when the backend reports them from inside a setter.
class RestoreGuard {
 public:
  void lock() {
    mutex_.lock();
    held_.store(true, std::memory_order_release);
  }
  void unlock() {
    held_.store(false, std::memory_order_release);
    mutex_.unlock();
  }
  bool held() const { return held_.load(std::memory_order_acquire); }

 private:
  std::mutex mutex_;
  std::atomic<bool> held_{false};
};

class WindowStates {
 public:
  WindowStates(std::uint32_t aspects, std::string file_name);

  std::uint32_t aspects() const { return aspects_; }
  const std::string& file_name() const { return file_name_; }
  // The file's path for `app`: the target platform's support folder, the bundle id,
  // the file name; none without a home folder.
  std::optional<std::filesystem::path> path_for(const windowshell::App& app) const;

  // Replaces the table with the file's records (none when it is missing or malformed).
  void load(const std::optional<std::filesystem::path>& path);
  // A window the shell made: its saved record applied, else one built from it.
  void adopt(windowshell::App& app, windowshell::Window& window);
  // Applies the window's saved record with `aspects`; without one (or with the default
  // record), stores one built from the live window.
  Result<void> restore(windowshell::App& app, windowshell::Window& window, std::uint32_t aspects);
  // A moved, resized or close-requested notice of an adopted window.
  void note(windowshell::Window& window, const windowshell::WindowEvent& event);
  // Refreshes the records of the live windows with `aspects` and writes the whole table.
  Result<void> save(windowshell::App& app, std::uint32_t aspects);

  WindowRecordTable snapshot() const;

 private:
  void note_moved(windowshell::Window& window, windowshell::PhysicalPosition position);
  void note_resized(windowshell::Window& window, windowshell::PhysicalSize size);
  Result<void> apply(windowshell::App& app, windowshell::Window& window, const WindowRecord& record,
                     std::uint32_t aspects);

  const std::uint32_t aspects_;
  const std::string file_name_;
  RestoreGuard restore_guard_;
  mutable std::mutex table_mutex_;
  WindowRecordTable table_;
};

struct WindowStateOptions {
  std::uint32_t aspects = kAllStateFlags;  // for the exit save and the handling of windows
  std::string file_name;
};

// The module: its start loads the table and hooks window creation, window notices and
// the exit event; commands save_window_state {flags?}, restore_state {label, flags?}
// and filename {}.
windowshell::Module make_window_state_module(WindowStateOptions options);

}  // namespace appshell::shell
