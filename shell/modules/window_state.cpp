/*
 * Keeps one WindowRecord per window label. The records are loaded from the state file at start and
 * gain an entry as each window is created and restored. Move and resize notices keep them current,
 * fresh window queries refresh them on close, on save and at exit, and then they are written out
 * by an atomic replace. table_mutex_ guards the table. restore_guard_ is held during a restore, so
 * the moves and resizes that the restore itself causes are not recorded. The commands that query
 * windows run on the main thread.
 */
#include "shell/modules/window_state.h"

#include <memory>
#include <utility>
#include <variant>
#include <vector>

#include "shell/modules/window_state_file.h"
#include "windowshell/command_args.h"
#include "windowshell/target_platform.h"

namespace appshell::shell {
namespace {

using windowshell::App;
using windowshell::Monitor;
using windowshell::PhysicalPosition;
using windowshell::PhysicalSize;
using windowshell::Window;

bool has(std::uint32_t aspects, StateFlag flag) { return (aspects & flag) != 0; }

// One state flag of a window: its aspect, the window's query and the record's field.
struct FlagQuery {
  // Member pointers let one loop in copy_flags handle any list of flags.
  StateFlag aspect;
  Result<bool> (Window::*query)();
  bool WindowRecord::*field;
};

// Takes each flag of `flags` that `aspects` has, in order, from the window into `record`.
template <std::size_t N>
Result<void> copy_flags(Window& window, WindowRecord& record, std::uint32_t aspects, const FlagQuery (&flags)[N]) {
  // The first failed query returns at once. Flags copied before it stay written into the record.
  for (const FlagQuery& flag : flags) {
    if (!has(aspects, flag.aspect)) continue;
    Result<bool> answer = (window.*flag.query)();
    if (!answer) return Error{answer.error()};
    record.*flag.field = *answer;
  }
  return {};
}

// A failed query counts as false.
bool reports(Result<bool> answer) { return answer && *answer; }

// A half-open range: a monitor at x 0 with width 1920 covers x 0–1919, so x 1920 is off it.
bool on_monitor(std::int64_t x, std::int64_t y, const Monitor& monitor) {
  const std::int64_t left = monitor.position.x, top = monitor.position.y;
  return x >= left && x < left + monitor.size.width && y >= top && y < top + monitor.size.height;
}

// Whether any corner of the saved rectangle lies on `monitor`.
bool corner_on(const WindowRecord& record, const Monitor& monitor) {
  // Widened to 64 bits, so x + width cannot overflow even at x = 2147483647.
  const std::int64_t left = record.x, top = record.y;
  const std::int64_t right = left + record.width, bottom = top + record.height;
  return on_monitor(left, top, monitor) || on_monitor(right, top, monitor) || on_monitor(left, bottom, monitor) ||
         on_monitor(right, bottom, monitor);
}

// Focus is attempted only if show succeeded.
Result<void> show_and_focus(Window& window) {
  if (Result<void> shown = window.show(); !shown) return shown;
  return window.set_focus();
}

// The flags argument: the module's aspects when absent, else below 64.
Result<std::uint32_t> flags_argument(const windowshell::Args& args, std::uint32_t fallback) {
  Result<std::uint32_t> flags = args.optional_integer<std::uint32_t>("flags", fallback);
  if (!flags) return flags;
  // Values of 64 and above set bits that are no state flag, so they are refused.
  if (*flags > kAllStateFlags) return args.invalid("flags", "expected state flags from 0 to 63");
  return flags;
}

}  // namespace

// Maximized state is queried whenever size, position or maximized is wanted, and minimized state
// only for size or position. Both are needed to decide whether the geometry is read at all.
Result<void> refresh_window_state(Window& window, WindowRecord& record, std::uint32_t aspects) {
  const bool size = has(aspects, kStateSize), position = has(aspects, kStatePosition);
  bool maximized = false, minimized = false;
  if (size || position || has(aspects, kStateMaximized)) {
    Result<bool> answer = window.is_maximized();
    if (!answer) return Error{answer.error()};
    maximized = *answer;
  }
  if (size || position) {
    Result<bool> answer = window.is_minimized();
    if (!answer) return Error{answer.error()};
    minimized = *answer;
  }
  if (has(aspects, kStateMaximized)) record.maximized = maximized;
  const FlagQuery flags[] = {{kStateFullscreen, &Window::is_fullscreen, &WindowRecord::fullscreen},
                             {kStateDecorations, &Window::is_decorated, &WindowRecord::decorated},
                             {kStateVisible, &Window::is_visible, &WindowRecord::visible}};
  if (Result<void> copied = copy_flags(window, record, aspects, flags); !copied) return copied;
  // While the window is maximized or minimized, its size and position stay as last recorded and
  // are not overwritten by that geometry.
  if (maximized || minimized) return {};
  if (size) {
    Result<PhysicalSize> inner = window.inner_size();
    if (!inner) return Error{inner.error()};
    // A zero width or height is not stored, so the last real size is kept.
    if (inner->width > 0 && inner->height > 0) {
      record.width = inner->width;
      record.height = inner->height;
    }
  }
  if (position) {
    Result<PhysicalPosition> outer = window.outer_position();
    if (!outer) return Error{outer.error()};
    record.x = outer->x;
    record.y = outer->y;
  }
  return {};
}

WindowStates::WindowStates(std::uint32_t aspects, std::string file_name)
    : aspects_(aspects), file_name_(std::move(file_name)) {}

// Empty when the platform rule finds no place; save then rejects.
std::optional<std::filesystem::path> WindowStates::path_for(const App& app) const {
  return window_state_path(windowshell::target_platform(), app.context().config.bundleId, file_name_);
}

// The file is read before the lock is taken. Without a path, the table is emptied.
void WindowStates::load(const std::optional<std::filesystem::path>& path) {
  WindowRecordTable loaded = path ? load_window_records(*path) : WindowRecordTable{};
  std::lock_guard lock(table_mutex_);
  table_ = std::move(loaded);
}

void WindowStates::adopt(App& app, Window& window) {
  (void)restore(app, window, aspects_);  // a failure ends the restore at its step
  {
    std::lock_guard lock(table_mutex_);
    // try_emplace keeps any record that restore just stored, and only adds a default one for a
    // window that has none.
    table_.try_emplace(window.label(), kDefaultWindowRecord);
  }
  // The notices of every window reach note(); from now on they find this record.
}

// Applies the record in this order: decorations, position, size, maximize, fullscreen, then show.
// The first failing step ends the apply.
Result<void> WindowStates::apply(App& app, Window& window, const WindowRecord& record, std::uint32_t aspects) {
  if (has(aspects, kStateDecorations)) {
    if (Result<void> set = window.set_decorations(record.decorated); !set) return set;
  }
  if (has(aspects, kStatePosition)) {
    const PhysicalPosition target =
        record.maximized ? PhysicalPosition{record.prev_x, record.prev_y} : PhysicalPosition{record.x, record.y};
    for (const Monitor& monitor : app.monitors()) {
      // The window is moved only when some corner of the saved rectangle lies on a current
      // monitor; with no monitor matching, its position is left as it is.
      if (!corner_on(record, monitor)) continue;
      if (Result<void> set = window.set_position(target); !set) return set;
    }
  }
  if (has(aspects, kStateSize)) {
    if (Result<void> set = window.set_size({record.width, record.height}); !set) return set;
  }
  // A record that is not maximized makes no unmaximize call.
  if (has(aspects, kStateMaximized) && record.maximized) {
    if (Result<void> set = window.maximize(); !set) return set;
  }
  if (has(aspects, kStateFullscreen)) {
    if (Result<void> set = window.set_fullscreen(record.fullscreen); !set) return set;
  }
  if (has(aspects, kStateVisible) && record.visible) return show_and_focus(window);
  return {};
}

// restore_guard_ is taken before table_mutex_, so the notices see it held during the whole
// restore.
Result<void> WindowStates::restore(App& app, Window& window, std::uint32_t aspects) {
  std::lock_guard guard(restore_guard_);
  std::lock_guard lock(table_mutex_);
  auto saved = table_.find(window.label());
  if (saved != table_.end() && saved->second != kDefaultWindowRecord) return apply(app, window, saved->second, aspects);

  // Fields whose aspect was not asked for keep WindowRecord's defaults.
  WindowRecord built;
  if (has(aspects, kStateSize)) {
    Result<PhysicalSize> inner = window.inner_size();
    if (!inner) return Error{inner.error()};
    built.width = inner->width;
    built.height = inner->height;
  }
  if (has(aspects, kStatePosition)) {
    Result<PhysicalPosition> outer = window.outer_position();
    if (!outer) return Error{outer.error()};
    built.x = outer->x;
    built.y = outer->y;
  }
  const FlagQuery flags[] = {{kStateMaximized, &Window::is_maximized, &WindowRecord::maximized},
                             {kStateVisible, &Window::is_visible, &WindowRecord::visible},
                             {kStateDecorations, &Window::is_decorated, &WindowRecord::decorated},
                             {kStateFullscreen, &Window::is_fullscreen, &WindowRecord::fullscreen}};
  if (Result<void> copied = copy_flags(window, built, aspects, flags); !copied) return copied;
  table_.insert_or_assign(window.label(), built);
  // Without a saved record, the visible aspect alone makes the window shown and focused, whatever
  // it reports.
  if (has(aspects, kStateVisible)) return show_and_focus(window);
  return {};
}

// A close request refreshes the window's record with the module's aspects and ignores any failure.
void WindowStates::note(Window& window, const windowshell::WindowEvent& event) {
  if (const auto* moved = std::get_if<windowshell::WindowMoved>(&event)) return note_moved(window, moved->position);
  if (const auto* resized = std::get_if<windowshell::WindowResized>(&event)) return note_resized(window, resized->size);
  if (std::holds_alternative<windowshell::WindowCloseRequested>(event)) {
    std::lock_guard lock(table_mutex_);
    auto record = table_.find(window.label());
    if (record != table_.end()) (void)refresh_window_state(window, record->second, aspects_);
  }
}

void WindowStates::note_moved(Window& window, PhysicalPosition position) {
  // The guard check comes before the lock: during a restore the table lock is already held, and
  // the notice returns without taking it.
  if (!has(aspects_, kStatePosition) || restore_guard_.held()) return;
  // Moves of a minimized window are not recorded.
  if (reports(window.is_minimized())) return;
  std::lock_guard lock(table_mutex_);
  auto found = table_.find(window.label());
  if (found == table_.end()) return;
  WindowRecord& record = found->second;
  // The old position shifts into prev_x and prev_y, the position that apply uses for a maximized
  // record.
  record.prev_x = record.x;
  record.prev_y = record.y;
  record.x = position.x;
  record.y = position.y;
}

void WindowStates::note_resized(Window& window, PhysicalSize size) {
  if (!has(aspects_, kStateSize) || restore_guard_.held()) return;
  // Only a window that is decorated, resizable and maximized counts as maximized here; a failed
  // query counts as false, so the resize is recorded.
  const bool counts_as_maximized =
      reports(window.is_decorated()) && reports(window.is_resizable()) && reports(window.is_maximized());
  if (counts_as_maximized || reports(window.is_minimized())) return;
  std::lock_guard lock(table_mutex_);
  auto found = table_.find(window.label());
  if (found == table_.end()) return;
  found->second.width = size.width;
  found->second.height = size.height;
}

// Each open window that has a record is refreshed with `aspects`. The first failure returns
// without writing. Records of windows no longer open are still written as they are.
Result<void> WindowStates::save(App& app, std::uint32_t aspects) {
  std::optional<std::filesystem::path> path = path_for(app);
  if (!path) return Error{"the window-state file has no place: no home folder"};
  // The window list is taken before the lock.
  std::vector<std::shared_ptr<Window>> windows = app.windows();
  std::lock_guard lock(table_mutex_);
  for (const auto& window : windows) {
    auto record = table_.find(window->label());
    if (record == table_.end()) continue;
    if (Result<void> refreshed = refresh_window_state(*window, record->second, aspects); !refreshed) return refreshed;
  }
  return replace_file_atomically(*path, write_window_records(table_));
}

// A copy made under the lock, so the caller reads it without the lock.
WindowRecordTable WindowStates::snapshot() const {
  std::lock_guard lock(table_mutex_);
  return table_;
}

windowshell::Module make_window_state_module(WindowStateOptions options) {
  windowshell::Module module;
  module.name = "window-state";
  // All the aspects, the file name, no window excluded or exempt from the restore.
  module.settings = {{"stateFlags", options.aspects},
                     {"filename", options.file_name},
                     {"denylist", nlohmann::json::array()},
                     {"skipInitialState", nlohmann::json::array()}};
  auto states = std::make_shared<WindowStates>(options.aspects, std::move(options.file_name));

  // The table is loaded before the hooks are registered, so the first created window already finds
  // the saved records.
  module.start = [states](App& app) {
    states->load(states->path_for(app));
    app.on_window_created([states, &app](Window& window) { states->adopt(app, window); });
    app.on_window_event([states](Window& window, const windowshell::WindowEvent& event) { states->note(window, event); });
    // Exit saves every aspect, whatever the module was given, and ignores the result.
    app.on_exit([states, &app] { (void)states->save(app, kAllStateFlags); });
  };

  // Both hold the table lock while they query windows, so they run where the window
  // queries and the notices run: on the main thread (see window_state.h).
  module.commands["save_window_state"] = {windowshell::RunOn::MainThread, [states](windowshell::Invocation inv) {
    const windowshell::Args args(inv);
    // Without a flags argument, the module's own aspects are used.
    Result<std::uint32_t> flags = flags_argument(args, states->aspects());
    if (!flags) return inv.call.reject_text(flags.error());
    windowshell::settle_with(inv.call, states->save(*inv.app, *flags));
  }};
  module.commands["restore_state"] = {windowshell::RunOn::MainThread, [states](windowshell::Invocation inv) {
    const windowshell::Args args(inv);
    Result<std::string> label = args.string("label");
    if (!label) return inv.call.reject_text(label.error());
    Result<std::uint32_t> flags = flags_argument(args, states->aspects());
    if (!flags) return inv.call.reject_text(flags.error());
    std::shared_ptr<Window> window = inv.app->window(*label);
    if (!window) return inv.call.reject_text("window not found");
    windowshell::settle_with(inv.call, states->restore(*inv.app, *window, *flags));
  }};
  // Runs inline: it only reads the file name and touches no window.
  module.commands["filename"] = {windowshell::RunOn::Inline, [states](windowshell::Invocation inv) {
    inv.call.resolve(states->file_name());
  }};
  return module;
}

}  // namespace appshell::shell
