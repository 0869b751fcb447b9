/*
 * Builds the start-up permission table from a fixed, resolved list of 99 command keys, next to the
 * module catalogue. Every key is granted only to the window "main" for local pages. The key list
 * is checked at compile time for strict byte order, so build_permission_table can append each key
 * at the map's end. Each grant is a freshly built CommandGrant. One key gets two identical grants
 * because two permissions reach it.
 */
#include "context/grants/permission_table.h"

#include <iterator>
#include <span>
#include <string_view>
#include <utility>

#include "base/fail_startup.h"

namespace appshell::context {

namespace {

// The module commands the page may call, in byte order: each is granted to the window
// "main" for local pages. They are the commands reached by core:app:default,
// core:event:default, core:menu:default, core:path:default, core:resources:default,
// core:tray:default, core:webview:allow-internal-toggle-devtools,
// core:webview:allow-set-webview-zoom, core:window:default,
// core:window:allow-is-fullscreen, core:window:allow-set-fullscreen, dialog:allow-open,
// dialog:allow-save, fs:allow-write-text-file, oauth:allow-cancel, os:allow-arch,
// os:allow-platform, process:default, shell:allow-open and updater:default; stored
// resolved so that nothing is expanded at start-up or per call.
// clang-format off
constexpr std::string_view kGrantedKeys[] = {
    "plugin:app|appshell_version", "plugin:app|bundle_type", "plugin:app|identifier", "plugin:app|name",
    "plugin:app|register_listener", "plugin:app|remove_listener",
    "plugin:app|supports_multiple_windows", "plugin:app|version",
    "plugin:dialog|open", "plugin:dialog|save",
    "plugin:event|emit", "plugin:event|emit_to", "plugin:event|listen", "plugin:event|unlisten",
    "plugin:fs|write_text_file",
    "plugin:menu|append", "plugin:menu|create_default", "plugin:menu|get", "plugin:menu|insert",
    "plugin:menu|is_checked", "plugin:menu|is_enabled", "plugin:menu|items", "plugin:menu|new",
    "plugin:menu|popup", "plugin:menu|prepend", "plugin:menu|remove", "plugin:menu|remove_at",
    "plugin:menu|set_accelerator", "plugin:menu|set_as_app_menu",
    "plugin:menu|set_as_help_menu_for_nsapp", "plugin:menu|set_as_window_menu",
    "plugin:menu|set_as_windows_menu_for_nsapp", "plugin:menu|set_checked", "plugin:menu|set_enabled",
    "plugin:menu|set_icon", "plugin:menu|set_text", "plugin:menu|text",
    "plugin:oauth|cancel",
    "plugin:os|arch", "plugin:os|platform",
    "plugin:path|basename", "plugin:path|dirname", "plugin:path|extname", "plugin:path|is_absolute",
    "plugin:path|join", "plugin:path|normalize", "plugin:path|resolve", "plugin:path|resolve_directory",
    "plugin:process|exit", "plugin:process|restart",
    "plugin:resources|close",
    "plugin:shell|open",
    "plugin:tray|get_by_id", "plugin:tray|new", "plugin:tray|remove_by_id", "plugin:tray|set_icon",
    "plugin:tray|set_icon_as_template", "plugin:tray|set_icon_with_as_template", "plugin:tray|set_menu",
    "plugin:tray|set_show_menu_on_left_click", "plugin:tray|set_temp_dir_path", "plugin:tray|set_title",
    "plugin:tray|set_tooltip", "plugin:tray|set_visible",
    "plugin:updater|check", "plugin:updater|download", "plugin:updater|download_and_install",
    "plugin:updater|install",
    "plugin:webview|internal_toggle_devtools", "plugin:webview|set_webview_zoom",
    "plugin:window|activity_name", "plugin:window|available_monitors", "plugin:window|current_monitor",
    "plugin:window|cursor_position", "plugin:window|get_all_windows", "plugin:window|inner_position",
    "plugin:window|inner_size", "plugin:window|internal_toggle_maximize",
    "plugin:window|is_always_on_top", "plugin:window|is_closable", "plugin:window|is_decorated",
    "plugin:window|is_enabled", "plugin:window|is_focused", "plugin:window|is_fullscreen",
    "plugin:window|is_maximizable", "plugin:window|is_maximized", "plugin:window|is_minimizable",
    "plugin:window|is_minimized", "plugin:window|is_resizable", "plugin:window|is_visible",
    "plugin:window|monitor_from_point", "plugin:window|outer_position", "plugin:window|outer_size",
    "plugin:window|primary_monitor", "plugin:window|scale_factor", "plugin:window|scene_identifier",
    "plugin:window|set_fullscreen", "plugin:window|theme", "plugin:window|title",
};
// clang-format on

static_assert(std::size(kGrantedKeys) == 99);
// Compares each neighbouring pair with `<`, so a repeated key fails because `a < a` is false, and
// a list of zero or one key passes. For example, "plugin:app|name" before
// "plugin:app|register_listener" passes because 'n' < 'r'.
constexpr bool strictly_ascending(std::span<const std::string_view> keys) {
  for (std::size_t i = 1; i < keys.size(); ++i) {
    if (!(keys[i - 1] < keys[i])) return false;
  }
  return true;
}
// A misplaced or doubled key stops the build here, which guarantees that each insert below goes
// right before end() and that no key collides with an earlier one.
static_assert(strictly_ascending(kGrantedKeys), "granted keys: byte order, no key twice");

// Reached both through core:window:default and core:window:allow-is-fullscreen.
constexpr std::string_view kTwiceGranted = "plugin:window|is_fullscreen";

constexpr std::string_view kMainWindow = "main";

// A pattern that fails to compile is handed to fail_startup with its error; otherwise the compiled
// pattern is moved out of the result.
WildcardPattern compile_or_die(std::string_view pattern) {
  auto compiled = WildcardPattern::compile(pattern);
  if (!compiled) {
    fail_startup(compiled.error());
  }
  return std::move(compiled).value();
}

// The grant holds one window pattern, "main", and a local origin. It has no webview patterns and
// no scope id, so it selects no commandScopes entry.
CommandGrant main_window_grant() {
  CommandGrant grant;
  grant.windowPatterns.push_back(compile_or_die(kMainWindow));
  grant.originKind = LocalOrigin{};
  return grant;
}

}  // namespace

PermissionTable build_permission_table() {
  PermissionTable table;
  // The catalogue is stored for reference only; the grants below come from kGrantedKeys, not from
  // expanding it.
  table.manifests = build_permission_catalogue();
  for (std::string_view key : kGrantedKeys) {
    std::vector<CommandGrant> grants;
    // The grant count mirrors how many permissions reach a key: 2 for kTwiceGranted and 1 for
    // every other key, so the 99 keys yield 100 grants in all.
    const std::size_t count = key == kTwiceGranted ? 2 : 1;
    grants.reserve(count);
    for (std::size_t i = 0; i < count; ++i) grants.push_back(main_window_grant());
    // Keys arrive in ascending order, so end() is always the exact hint and each insertion takes
    // amortized constant time.
    table.grants.emplace_hint(table.grants.end(), std::string(key), std::move(grants));
  }
  // denials, commandScopes and globalScopes stay default-constructed and therefore empty, and no
  // grant carries a scope id.
  return table;
}

}  // namespace appshell::context
