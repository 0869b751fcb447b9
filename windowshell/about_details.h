#pragma once
// What the About item carries: eleven optional fields, in this order.
#include <optional>
#include <string>
#include <vector>

#include "context/window_icon.h"

namespace appshell::windowshell {

struct AboutDetails {
  std::optional<std::string> name;
  std::optional<std::string> version;
  std::optional<std::string> short_version;
  std::optional<std::vector<std::string>> authors;
  std::optional<std::string> comments;
  std::optional<std::string> copyright;
  std::optional<std::string> license;
  std::optional<std::string> website;
  std::optional<std::string> website_label;
  std::optional<std::string> credits;
  std::optional<context::WindowIcon> icon;
};

}  // namespace appshell::windowshell
