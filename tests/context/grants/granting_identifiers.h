#pragma once
// Shared by the grant tests: the permission identifiers through which the
// application chose its grants; their expansion must give the stored keys.

namespace appshell::context::grant_fixtures {

// The permission identifiers through which the application chose its grants.
inline const char* const kGrantingIdentifiers[] = {
    "core:app:default",
    "core:event:default",
    "core:menu:default",
    "core:path:default",
    "core:resources:default",
    "core:tray:default",
    "core:webview:allow-internal-toggle-devtools",
    "core:webview:allow-set-webview-zoom",
    "core:window:default",
    "core:window:allow-is-fullscreen",
    "core:window:allow-set-fullscreen",
    "dialog:allow-open",
    "dialog:allow-save",
    "fs:allow-write-text-file",
    "oauth:allow-cancel",
    "os:allow-arch",
    "os:allow-platform",
    "process:default",
    "shell:allow-open",
    "updater:default",
};

}  // namespace appshell::context::grant_fixtures
