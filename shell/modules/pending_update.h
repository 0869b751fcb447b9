#pragma once
// What a check that found a newer release keeps in the calling web view's resource
// table for the download and install that follow. Never changed after the check.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/http_response.h"
#include "base/rfc3339.h"
#include "base/semver.h"
#include "windowshell/resource_table.h"

namespace appshell::shell {

struct PendingUpdate : windowshell::Resource {
  SemVer current_version;
  SemVer version;
  std::optional<Rfc3339Time> date;
  std::optional<std::string> notes;
  nlohmann::ordered_json raw_json;
  std::string download_url;
  std::string signature;
  // The check's request settings: the headers as the page gave them, limit and proxy.
  HeaderList headers;
  std::optional<std::chrono::milliseconds> timeout;
  std::optional<std::string> proxy;
  std::filesystem::path bundle_path;
};

}  // namespace appshell::shell
