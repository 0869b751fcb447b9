/*
 * Builds every module's permission manifest from constant tables and expands a qualified
 * permission identifier into the command keys and scope entries it grants.
 * build_permission_catalogue turns each ManifestSource into a PermissionManifest holding an allow
 * and a deny rule per command, extra rules that may replace those, three scope rules and six sets
 * per file-access base, and a default group. expand_permission walks the result with an Expander,
 * which follows sets and defaults recursively. It visits each qualified identifier once and keeps
 * only names that is_command confirms as commands of the module.
 */
#include "context/grants/permission_catalogue.h"

#include <algorithm>
#include <set>
#include <span>
#include <utility>

namespace appshell::context {

namespace {

using Names = std::span<const std::string_view>;

// The modules' commands in identifier order, and the commands whose allow rules make
// up each default permission, in stored order.
// clang-format off
constexpr std::string_view kAppCommands[] = {
    "app_hide", "app_show", "appshell_version", "bundle_type", "default_window_icon",
    "fetch_data_store_identifiers", "identifier", "name", "register_listener",
    "remove_data_store", "remove_listener", "set_app_theme", "set_dock_visibility",
    "supports_multiple_windows", "version"};

// These are command names, not identifiers. build_manifest maps each one through
// allow_rule_identifier, so "appshell_version" becomes "allow-appshell-version".
constexpr std::string_view kAppDefault[] = {
    "version", "name", "appshell_version", "identifier", "bundle_type",
    "register_listener", "remove_listener", "supports_multiple_windows"};

constexpr std::string_view kEventCommands[] = {
    "emit", "emit_to", "listen", "unlisten"};

constexpr std::string_view kEventDefault[] = {
    "listen", "unlisten", "emit", "emit_to"};

constexpr std::string_view kImageCommands[] = {
    "from_bytes", "from_path", "new", "rgba", "size"};

constexpr std::string_view kImageDefault[] = {
    "new", "from_bytes", "from_path", "rgba", "size"};

constexpr std::string_view kMenuCommands[] = {
    "append", "create_default", "get", "insert", "is_checked", "is_enabled", "items",
    "new", "popup", "prepend", "remove", "remove_at", "set_accelerator",
    "set_as_app_menu", "set_as_help_menu_for_nsapp", "set_as_window_menu",
    "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon", "set_text",
    "text"};

constexpr std::string_view kMenuDefault[] = {
    "new", "append", "prepend", "insert", "remove", "remove_at", "items", "get", "popup",
    "create_default", "set_as_app_menu", "set_as_window_menu", "text", "set_text",
    "is_enabled", "set_enabled", "set_accelerator", "set_as_windows_menu_for_nsapp",
    "set_as_help_menu_for_nsapp", "is_checked", "set_checked", "set_icon"};

constexpr std::string_view kPathCommands[] = {
    "basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
    "resolve_directory"};

constexpr std::string_view kPathDefault[] = {
    "resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename",
    "is_absolute"};

constexpr std::string_view kResourcesCommands[] = {
    "close"};

constexpr std::string_view kResourcesDefault[] = {
    "close"};

constexpr std::string_view kTrayCommands[] = {
    "get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
    "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click",
    "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"};

constexpr std::string_view kTrayDefault[] = {
    "new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip",
    "set_title", "set_visible", "set_temp_dir_path", "set_icon_as_template",
    "set_icon_with_as_template", "set_show_menu_on_left_click"};

constexpr std::string_view kWebviewCommands[] = {
    "clear_all_browsing_data", "create_webview", "create_webview_window",
    "get_all_webviews", "internal_toggle_devtools", "print", "reparent",
    "set_webview_auto_resize", "set_webview_background_color", "set_webview_focus",
    "set_webview_position", "set_webview_size", "set_webview_zoom", "webview_close",
    "webview_hide", "webview_position", "webview_show", "webview_size"};

// Only four of the module's eighteen commands are in this default. The others are covered only by
// their own allow rules.
constexpr std::string_view kWebviewDefault[] = {
    "get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"};

constexpr std::string_view kWindowCommands[] = {
    "activity_name", "available_monitors", "center", "close", "create", "current_monitor",
    "cursor_position", "destroy", "get_all_windows", "hide", "inner_position",
    "inner_size", "internal_toggle_maximize", "is_always_on_top", "is_closable",
    "is_decorated", "is_enabled", "is_focused", "is_fullscreen", "is_maximizable",
    "is_maximized", "is_minimizable", "is_minimized", "is_resizable", "is_visible",
    "maximize", "minimize", "monitor_from_point", "outer_position", "outer_size",
    "primary_monitor", "request_user_attention", "scale_factor", "scene_identifier",
    "set_always_on_bottom", "set_always_on_top", "set_background_color",
    "set_badge_count", "set_badge_label", "set_closable", "set_content_protected",
    "set_cursor_grab", "set_cursor_icon", "set_cursor_position", "set_cursor_visible",
    "set_decorations", "set_effects", "set_enabled", "set_focus", "set_focusable",
    "set_fullscreen", "set_icon", "set_ignore_cursor_events", "set_max_size",
    "set_maximizable", "set_min_size", "set_minimizable", "set_overlay_icon",
    "set_position", "set_progress_bar", "set_resizable", "set_shadow",
    "set_simple_fullscreen", "set_size", "set_size_constraints", "set_skip_taskbar",
    "set_theme", "set_title", "set_title_bar_style", "set_visible_on_all_workspaces",
    "show", "start_dragging", "start_resize_dragging", "theme", "title",
    "toggle_maximize", "unmaximize", "unminimize"};

constexpr std::string_view kWindowDefault[] = {
    "get_all_windows", "scale_factor", "inner_position", "outer_position", "inner_size",
    "outer_size", "is_fullscreen", "is_minimized", "is_maximized", "is_focused",
    "is_decorated", "is_resizable", "is_maximizable", "is_minimizable", "is_closable",
    "is_visible", "is_enabled", "title", "current_monitor", "primary_monitor",
    "monitor_from_point", "available_monitors", "cursor_position", "theme",
    "is_always_on_top", "activity_name", "scene_identifier", "internal_toggle_maximize"};

constexpr std::string_view kDialogCommands[] = {
    "message", "open", "save"};

constexpr std::string_view kDialogDefault[] = {
    "message", "save", "open"};

constexpr std::string_view kOauthCommands[] = {
    "cancel", "start"};

// The module has no default list. DefaultForm::None leaves defaultPermission unset, so
// "oauth:default" does not expand.
constexpr std::string_view kOsCommands[] = {
    "arch", "exe_extension", "family", "hostname", "locale", "os_type", "platform",
    "version"};

// "hostname" is a command but not in the default, so only "allow-hostname" grants it.
constexpr std::string_view kOsDefault[] = {
    "arch", "exe_extension", "family", "locale", "os_type", "platform", "version"};

constexpr std::string_view kProcessCommands[] = {
    "exit", "restart"};

constexpr std::string_view kProcessDefault[] = {
    "exit", "restart"};

constexpr std::string_view kShellCommands[] = {
    "execute", "kill", "open", "spawn", "stdin_write"};

// Only one of the module's five commands is in the default.
constexpr std::string_view kShellDefault[] = {
    "open"};

constexpr std::string_view kUpdaterCommands[] = {
    "check", "download", "download_and_install", "install"};

constexpr std::string_view kUpdaterDefault[] = {
    "check", "download", "install", "download_and_install"};

constexpr std::string_view kWindowStateCommands[] = {
    "filename", "restore_state", "save_window_state"};

constexpr std::string_view kWindowStateDefault[] = {
    "filename", "restore_state", "save_window_state"};

constexpr std::string_view kFsCommands[] = {
    "copy_file", "create", "exists", "fstat", "ftruncate", "lstat", "mkdir", "open",
    "read", "read_dir", "read_file", "read_text_file", "read_text_file_lines",
    "read_text_file_lines_next", "remove", "rename", "seek", "size",
    "start_accessing_security_scoped_resource", "stat",
    "stop_accessing_security_scoped_resource", "truncate", "unwatch", "watch", "write",
    "write_file", "write_text_file"};

// The file-access module's rules beyond its plain pairs.
constexpr std::string_view kReadTextFileLinesAllows[] = {
    "read_text_file_lines", "read_text_file_lines_next"};
// The identifier "allow-write-file" is also the pair rule of write_file. This wider rule is added
// after the pairs and replaces that rule. write_file still counts as a command because the
// replacement still allows it.
constexpr std::string_view kWriteFileAllows[] = {"write_file", "open", "write"};
constexpr std::string_view kReadAll[] = {
    "read_dir", "read_file", "read", "open", "read_text_file", "read_text_file_lines",
    "read_text_file_lines_next", "seek", "stat", "lstat", "fstat", "exists", "watch", "unwatch"};
constexpr std::string_view kReadDirs[] = {"read_dir", "stat", "lstat", "fstat", "exists"};
constexpr std::string_view kReadFiles[] = {
    "read_file", "read", "open", "read_text_file", "read_text_file_lines",
    "read_text_file_lines_next", "seek", "stat", "lstat", "fstat", "exists"};
constexpr std::string_view kReadMeta[] = {"read_dir", "stat", "lstat", "fstat", "exists", "size"};
constexpr std::string_view kWriteAll[] = {
    "mkdir", "create", "copy_file", "remove", "rename", "truncate", "ftruncate", "write",
    "write_file", "write_text_file"};
constexpr std::string_view kWriteFiles[] = {
    "create", "copy_file", "remove", "rename", "truncate", "ftruncate", "write", "write_file",
    "write_text_file"};
// The last entry of these two names a scope rule, not a command, so it allows nothing;
// it is kept because it is part of the rule as the module ships it.
constexpr std::string_view kCreateAppSpecificDirs[] = {"mkdir", "scope-app-index"};
constexpr std::string_view kReadAppSpecificDirsRecursive[] = {
    "read_dir", "read_file", "read_text_file", "read_text_file_lines", "read_text_file_lines_next",
    "exists", "scope-app-recursive"};
// These are stored identifiers: two rules of kFsRules and the "deny-default" set.
constexpr std::string_view kFsDefault[] = {
    "create-app-specific-dirs", "read-app-specific-dirs-recursive", "deny-default"};
constexpr std::string_view kDenyDefaultMembers[] = {
    "deny-webview-data-linux", "deny-webview-data-windows"};
// The base "app" uses these five variables instead of the derived "$APP".
constexpr std::string_view kAppVariables[] = {
    "$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPCACHE", "$APPLOG"};

// Qualified: the bundle's default names the other manifests' defaults.
constexpr std::string_view kCoreDefault[] = {
    "core:path:default", "core:event:default", "core:window:default", "core:webview:default",
    "core:app:default", "core:image:default", "core:resources:default", "core:menu:default",
    "core:tray:default"};

// The ask and confirm rules of the dialog module all name "message". Expanding "dialog:allow-ask"
// therefore yields "plugin:dialog|message", while "ask" itself is never a command.
constexpr std::string_view kMessageOnly[] = {"message"};
// clang-format on

// A rule given in full; one with the identifier of a plain pair rule replaces it.
struct RuleSource {
  std::string_view identifier;
  Names allowed;
  Names denied;
};

constexpr RuleSource kDialogRules[] = {
    {"allow-ask", kMessageOnly, {}},
    {"allow-confirm", kMessageOnly, {}},
    {"deny-ask", {}, kMessageOnly},
    {"deny-confirm", {}, kMessageOnly},
};

constexpr RuleSource kFsRules[] = {
    {"allow-read-text-file-lines", kReadTextFileLinesAllows, {}},
    {"allow-write-file", kWriteFileAllows, {}},
    {"read-all", kReadAll, {}},
    {"read-dirs", kReadDirs, {}},
    {"read-files", kReadFiles, {}},
    {"read-meta", kReadMeta, {}},
    {"write-all", kWriteAll, {}},
    {"write-files", kWriteFiles, {}},
    {"create-app-specific-dirs", kCreateAppSpecificDirs, {}},
    {"read-app-specific-dirs-recursive", kReadAppSpecificDirsRecursive, {}},
    {"scope", {}, {}},
    {"deny-webview-data-linux", {}, {}},
    {"deny-webview-data-windows", {}, {}},
};

// A base directory of the file-access scopes. Its variable is "$" and the base in
// capitals unless `variables` says otherwise.
struct ScopeBase {
  std::string_view base;
  Names variables;
};

// There are 25 bases, each giving 3 scope rules and 6 sets, so 75 scope rules and 150 sets in all.
constexpr ScopeBase kFsScopeBases[] = {
    {"app", kAppVariables}, {"appcache", {}},  {"appconfig", {}}, {"appdata", {}},  {"applocaldata", {}},
    {"applog", {}},         {"audio", {}},     {"cache", {}},     {"config", {}},   {"data", {}},
    {"desktop", {}},        {"document", {}},  {"download", {}},  {"exe", {}},      {"font", {}},
    {"home", {}},           {"localdata", {}}, {"log", {}},       {"picture", {}},  {"public", {}},
    {"resource", {}},       {"runtime", {}},   {"temp", {}},      {"template", {}}, {"video", {}},
};

// The six sets of each base: "allow-" + base + suffix = {bundle, "scope-" + base + scope suffix}.
struct SetKind {
  std::string_view suffix;
  std::string_view bundle;
  std::string_view scopeSuffix;
};

constexpr SetKind kFsSetKinds[] = {
    {"-meta", "read-meta", "-index"}, {"-meta-recursive", "read-meta", "-recursive"},
    {"-read", "read-all", ""},        {"-read-recursive", "read-all", "-recursive"},
    {"-write", "write-all", ""},      {"-write-recursive", "write-all", "-recursive"},
};

struct GroupSource {
  std::string_view identifier;
  Names members;
};

// These sets are added last, and add_set keeps an existing set of the same identifier rather than
// replacing it.
constexpr GroupSource kFsSets[] = {{"deny-default", kDenyDefaultMembers}};

enum class DefaultForm {
  None,
  AllowRulesOf,  // members are commands; each stands for its allow rule
  Identifiers,   // members are identifiers as stored
};

struct ManifestSource {
  std::string_view key;
  Names commands;
  DefaultForm defaultForm;
  Names defaultMembers;
  std::span<const RuleSource> rules = {};
  std::span<const ScopeBase> scopeBases = {};  // three scope rules and six sets each
  std::span<const GroupSource> sets = {};
};

// In the byte order of the keys.
constexpr ManifestSource kManifestSources[] = {
    {"core", {}, DefaultForm::Identifiers, kCoreDefault},
    {"core:app", kAppCommands, DefaultForm::AllowRulesOf, kAppDefault},
    {"core:event", kEventCommands, DefaultForm::AllowRulesOf, kEventDefault},
    {"core:image", kImageCommands, DefaultForm::AllowRulesOf, kImageDefault},
    {"core:menu", kMenuCommands, DefaultForm::AllowRulesOf, kMenuDefault},
    {"core:path", kPathCommands, DefaultForm::AllowRulesOf, kPathDefault},
    {"core:resources", kResourcesCommands, DefaultForm::AllowRulesOf, kResourcesDefault},
    {"core:tray", kTrayCommands, DefaultForm::AllowRulesOf, kTrayDefault},
    {"core:webview", kWebviewCommands, DefaultForm::AllowRulesOf, kWebviewDefault},
    {"core:window", kWindowCommands, DefaultForm::AllowRulesOf, kWindowDefault},
    {"dialog", kDialogCommands, DefaultForm::AllowRulesOf, kDialogDefault, kDialogRules},
    {"fs", kFsCommands, DefaultForm::Identifiers, kFsDefault, kFsRules, kFsScopeBases, kFsSets},
    {"oauth", kOauthCommands, DefaultForm::None, {}},
    {"os", kOsCommands, DefaultForm::AllowRulesOf, kOsDefault},
    {"process", kProcessCommands, DefaultForm::AllowRulesOf, kProcessDefault},
    {"shell", kShellCommands, DefaultForm::AllowRulesOf, kShellDefault},
    {"updater", kUpdaterCommands, DefaultForm::AllowRulesOf, kUpdaterDefault},
    {"window-state", kWindowStateCommands, DefaultForm::AllowRulesOf, kWindowStateDefault},
};

std::vector<std::string> to_strings(Names names) { return {names.begin(), names.end()}; }

PermissionRule make_rule(std::string identifier, Names allowed, Names denied) {
  PermissionRule rule;
  rule.identifier = std::move(identifier);
  rule.allowedCommands = to_strings(allowed);
  rule.deniedCommands = to_strings(denied);
  return rule;
}

// The key is copied because moving the rule into the map must leave the stored rule's own
// identifier intact. insert_or_assign lets a later rule replace an earlier one with the same
// identifier.
void add_rule(PermissionManifest& manifest, PermissionRule rule) {
  std::string key = rule.identifier;
  manifest.permissions.insert_or_assign(std::move(key), std::move(rule));
}

// Unlike add_rule, emplace keeps the first set of a given identifier. The description is left
// empty.
void add_set(PermissionManifest& manifest, std::string identifier, std::vector<std::string> members) {
  std::string key = identifier;
  manifest.permissionSets.emplace(std::move(key),
                                  PermissionGroup{std::move(identifier), "", std::move(members)});
}

// Only ASCII lower-case letters are raised to upper case. Example: "applocaldata" gives
// "$APPLOCALDATA".
std::vector<std::string> scope_variables(const ScopeBase& base) {
  if (!base.variables.empty()) return to_strings(base.variables);
  std::string variable = "$";
  for (char c : base.base) variable += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return {std::move(variable)};
}

PermissionRule scope_rule(std::string identifier, const std::vector<std::string>& variables,
                          std::string_view suffix) {
  PermissionRule rule;
  rule.identifier = std::move(identifier);
  std::vector<ScopeEntry> entries;
  for (const std::string& variable : variables) {
    entries.push_back({variable});
    if (!suffix.empty()) entries.push_back({variable + std::string(suffix)});
  }
  rule.scopeAllow = std::move(entries);
  return rule;
}

void add_scope_base(PermissionManifest& manifest, const ScopeBase& base) {
  const std::string name(base.base);
  const std::vector<std::string> variables = scope_variables(base);
  add_rule(manifest, scope_rule("scope-" + name + "-index", variables, ""));
  add_rule(manifest, scope_rule("scope-" + name, variables, "/*"));
  add_rule(manifest, scope_rule("scope-" + name + "-recursive", variables, "/**"));
  for (const SetKind& kind : kFsSetKinds) {
    add_set(manifest, "allow-" + name + std::string(kind.suffix),
            {std::string(kind.bundle), "scope-" + name + std::string(kind.scopeSuffix)});
  }
}

// The order is pairs, then extra rules, then scope bases, then sets. Because add_rule replaces by
// identifier, an extra rule that shares a pair's identifier overrides the pair.
PermissionManifest build_manifest(const ManifestSource& source) {
  PermissionManifest manifest;
  if (source.defaultForm != DefaultForm::None) {
    PermissionGroup group{"default", "", {}};
    for (std::string_view member : source.defaultMembers) {
      group.members.push_back(source.defaultForm == DefaultForm::AllowRulesOf ? allow_rule_identifier(member)
                                                                              : std::string(member));
    }
    manifest.defaultPermission = std::move(group);
  }
  for (const std::string_view& command : source.commands) {
    // A one-element span over the loop variable, which lives through both calls that use it.
    const Names one(&command, 1);
    // Example: "read_dir" gives "allow-read-dir", which allows read_dir, and "deny-read-dir",
    // which denies it.
    add_rule(manifest, make_rule(allow_rule_identifier(command), one, {}));
    add_rule(manifest, make_rule(deny_rule_identifier(command), {}, one));
  }
  for (const RuleSource& rule : source.rules) {
    add_rule(manifest, make_rule(std::string(rule.identifier), rule.allowed, rule.denied));
  }
  for (const ScopeBase& base : source.scopeBases) add_scope_base(manifest, base);
  for (const GroupSource& set : source.sets) {
    add_set(manifest, std::string(set.identifier), to_strings(set.members));
  }
  return manifest;
}

bool contains(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// A command of the module is a name that both rules of its pair cover.
bool is_command(const PermissionManifest& manifest, std::string_view name) {
  // Example: "scope-app-index" fails because no rule "allow-scope-app-index" exists. "ask" in the
  // dialog module fails because "allow-ask" allows only "message".
  const auto allow = manifest.permissions.find(allow_rule_identifier(name));
  const auto deny = manifest.permissions.find(deny_rule_identifier(name));
  return allow != manifest.permissions.end() && deny != manifest.permissions.end() &&
         contains(allow->second.allowedCommands, name) && contains(deny->second.deniedCommands, name);
}

// A linear search keeps the first-seen order at quadratic cost, which suits lists this short.
template <typename T>
void push_unique(std::vector<T>& list, T value) {
  if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(std::move(value));
}

// Meant for one use. Call expand, then take, which moves the result out.
class Expander {
 public:
  explicit Expander(const PermissionManifests& manifests) : manifests_(manifests) {}

  // Answers false when there is no colon, the manifest is unknown, or the identifier is unknown.
  // Unknown members met deeper down are skipped without failing.
  bool expand(std::string_view qualified) {
    const auto parts = split_qualified_identifier(qualified);
    if (!parts) return false;
    const PermissionManifest* manifest = find_manifest(manifests_, parts->manifestKey);
    if (manifest == nullptr || !find_permission(*manifest, parts->identifier)) return false;
    visit(parts->manifestKey, *manifest, parts->identifier);
    return true;
  }

  PermissionExpansion take() { return std::move(out_); }

 private:
  void visit(std::string_view key, const PermissionManifest& manifest, std::string_view identifier) {
    // Each identifier once: a member reached twice adds nothing, and a set that
    // (wrongly) contained itself could not loop.
    std::string qualified = std::string(key) + ":" + std::string(identifier);
    // The key includes the manifest key, so the same identifier in two manifests counts as two
    // distinct visits.
    if (!seen_.insert(std::move(qualified)).second) return;
    const auto entry = find_permission(manifest, identifier);
    if (!entry) return;
    if (const auto* rule = std::get_if<const PermissionRule*>(&*entry)) {
      add_rule(key, manifest, **rule);
      return;
    }
    const PermissionGroup& group = *std::get<const PermissionGroup*>(*entry);
    for (const std::string& member : group.members) {
      // Only the core default holds qualified members. Example: "core:path:default" is visited as
      // identifier "default" of manifest "core:path". Members of every other manifest are
      // identifiers of that same manifest.
      if (key != "core") {
        visit(key, manifest, member);
        continue;
      }
      const auto parts = split_qualified_identifier(member);
      if (!parts) continue;
      if (const PermissionManifest* other = find_manifest(manifests_, parts->manifestKey)) {
        visit(parts->manifestKey, *other, parts->identifier);
      }
    }
  }

  void add_rule(std::string_view key, const PermissionManifest& manifest, const PermissionRule& rule) {
    // Example: manifest key "core:window" and command "close" give "plugin:window|close". Names
    // that fail is_command, such as scope rule names, are dropped.
    const std::string_view module = module_name_of(key);
    for (const std::string& name : rule.allowedCommands) {
      if (is_command(manifest, name)) push_unique(out_.allowedCommands, command_key(module, name));
    }
    for (const std::string& name : rule.deniedCommands) {
      if (is_command(manifest, name)) push_unique(out_.deniedCommands, command_key(module, name));
    }
    if (rule.scopeAllow) {
      for (const ScopeEntry& entry : *rule.scopeAllow) push_unique(out_.scopeAllow, entry);
    }
    if (rule.scopeDeny) {
      for (const ScopeEntry& entry : *rule.scopeDeny) push_unique(out_.scopeDeny, entry);
    }
  }

  const PermissionManifests& manifests_;
  PermissionExpansion out_;
  std::set<std::string, std::less<>> seen_;
};

// Underscores become hyphens. Example: "remove_at" with prefix "allow-" gives "allow-remove-at".
std::string rule_identifier(std::string_view prefix, std::string_view command) {
  std::string identifier(prefix);
  for (char c : command) identifier += c == '_' ? '-' : c;
  return identifier;
}

}  // namespace

PermissionManifests build_permission_catalogue() {
  PermissionManifests manifests;
  for (const ManifestSource& source : kManifestSources) {
    // kManifestSources is in key byte order, so each hint at end() is correct and every insertion
    // is an append.
    manifests.emplace_hint(manifests.end(), std::string(source.key), build_manifest(source));
  }
  return manifests;
}

const PermissionManifest* find_manifest(const PermissionManifests& manifests, std::string_view key) {
  const auto it = manifests.find(key);
  return it == manifests.end() ? nullptr : &it->second;
}

std::optional<PermissionEntry> find_permission(const PermissionManifest& manifest,
                                               std::string_view identifier) {
  // "default" is reserved and always refers to the default group. Rules are searched before sets,
  // so when a rule and a set share an identifier the rule wins.
  if (identifier == "default") {
    if (!manifest.defaultPermission) return std::nullopt;
    return PermissionEntry{&*manifest.defaultPermission};
  }
  if (const auto rule = manifest.permissions.find(identifier); rule != manifest.permissions.end()) {
    return PermissionEntry{&rule->second};
  }
  if (const auto set = manifest.permissionSets.find(identifier); set != manifest.permissionSets.end()) {
    return PermissionEntry{&set->second};
  }
  return std::nullopt;
}

std::optional<QualifiedIdentifier> split_qualified_identifier(std::string_view qualified) {
  // The split is at the last colon. Example: "core:window:allow-close" gives ("core:window",
  // "allow-close"). An identifier with no colon yields nothing.
  const std::size_t colon = qualified.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  return QualifiedIdentifier{qualified.substr(0, colon), qualified.substr(colon + 1)};
}

std::string_view module_name_of(std::string_view manifestKey) {
  constexpr std::string_view kCorePrefix = "core:";
  // Example: "core:window" becomes "window". "core" and "window-state" are returned unchanged.
  if (manifestKey.starts_with(kCorePrefix)) manifestKey.remove_prefix(kCorePrefix.size());
  return manifestKey;
}

std::string command_key(std::string_view module, std::string_view command) {
  std::string key;
  // The reserve of 8 is the 7 bytes of "plugin:" plus the 1 byte of "|".
  key.reserve(8 + module.size() + command.size());
  key.append("plugin:").append(module).append("|").append(command);
  return key;
}

std::string allow_rule_identifier(std::string_view command) { return rule_identifier("allow-", command); }

std::string deny_rule_identifier(std::string_view command) { return rule_identifier("deny-", command); }

std::vector<std::string> module_commands(const PermissionManifest& manifest) {
  std::vector<std::string> commands;
  for (const auto& [identifier, rule] : manifest.permissions) {
    if (!identifier.starts_with("allow-")) continue;
    for (const std::string& name : rule.allowedCommands) {
      // A name is collected only under its own allow rule. "write" inside "allow-write-file" is
      // skipped there but collected under "allow-write".
      if (allow_rule_identifier(name) == identifier && is_command(manifest, name)) {
        commands.push_back(name);
      }
    }
  }
  std::sort(commands.begin(), commands.end());
  commands.erase(std::unique(commands.begin(), commands.end()), commands.end());
  return commands;
}

std::optional<PermissionExpansion> expand_permission(const PermissionManifests& manifests,
                                                     std::string_view qualified) {
  Expander expander(manifests);
  // The answer is nothing only when the top-level identifier fails. An existing identifier that
  // grants nothing yields an empty expansion.
  if (!expander.expand(qualified)) return std::nullopt;
  return expander.take();
}

}  // namespace appshell::context
