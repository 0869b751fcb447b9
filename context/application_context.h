#pragma once
// The start-up record the window shell is built from; built once, read-only afterwards.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "context/asset_bundle.h"
#include "base/fail_startup.h"
#include "context/package_identity.h"
#include "context/grants/permission_table.h"
#include "context/shell_config.h"
#include "context/window_icon.h"

namespace appshell::context {

enum class BridgePattern { Direct };

struct ApplicationContext {
  ShellConfig config;
  AssetBundle assets;
  PackageIdentity packageIdentity;
  PermissionTable permissionTable;
  WindowIcon windowIcon;
  std::span<const std::string_view> globalApiScripts;  // 8 scripts, the core API first
  BridgePattern bridgePattern = BridgePattern::Direct;
  // No application or tray icon: the window icon is the only image.
};

// Builds the whole record from the compiled-in configuration and `assets`.
// It has no failure result: a failure writes its message to the error stream
// and aborts the process.
ApplicationContext build_context(AssetBundle assets);

// Runs build_context on a thread of its own (8 MiB stack, named "context-create")
// and waits for it; any failure ends the process with its message.
ApplicationContext build_context_on_context_thread(AssetBundle assets);

// The context thread's properties.
inline constexpr std::size_t kContextThreadStackSize = 8 * 1024 * 1024;  // 8,388,608 bytes
inline constexpr const char* kContextThreadName = "context-create";

// Runs `job` on a new thread with the context thread's stack size and name and
// waits for it to end. The thread that cannot be created ends the process with
// "unable to create thread with 8MiB stack: " + the system error; an exception
// that leaves `job` ends it with the exception's message. build_context_on_context_thread
// is this with `context_thread_main`'s job; tests use it to look at the thread.
void run_on_context_thread(const std::function<void()>& job);

}  // namespace appshell::context
