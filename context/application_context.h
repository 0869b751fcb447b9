#pragma once
// The start-up record the window shell is built from; built once, read-only afterwards.
#include <cstdint>
#include <span>
#include <string_view>

#include "asset_bundle.h"
#include "package_identity.h"
#include "permission_table.h"
#include "shell_config.h"

namespace appshell::context {

struct WindowIcon {
  std::span<const std::uint8_t> rgba;  // 4 bytes a pixel
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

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

ApplicationContext build_context(AssetBundle assets);

// Runs build_context on a thread of its own (8 MiB stack, named for its job) and
// waits for it; any failure ends the process with its message.
ApplicationContext build_context_on_context_thread(AssetBundle assets);

}  // namespace appshell::context
