/*
 * Decides whether a page may make a module command call. The page URL is classed as local or
 * remote, and any denial of the key whose origin kind agrees refuses the call at once. Otherwise
 * each grant whose origin agrees and whose web view or window patterns accept a label is
 * collected, in table order, as pointers into the read-only table.
 */
#include "context/grants/check_grant.h"

#include <algorithm>

#include "base/ascii.h"

namespace appshell::context {

namespace {

// Plain loops: this runs for every call, and the generic searches cost more than the
// whole rest of the check.
bool scheme_is_appshell(std::string_view scheme) {
  return ascii::equals_ignoring_case(scheme, "appshell");
}

std::size_t find_char(std::string_view text, char wanted) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == wanted) return i;
  }
  return std::string_view::npos;
}

std::size_t authority_length(std::string_view rest) {
  std::size_t i = 0;
  while (i < rest.size() && rest[i] != '/' && rest[i] != '?' && rest[i] != '#') ++i;
  return i;
}

bool origin_agrees(const GrantOrigin& origin, bool local, std::string_view pageUrl) {
  if (std::holds_alternative<LocalOrigin>(origin)) return local;
  return !local && std::get<RemoteOrigin>(origin).addressPattern.matches(pageUrl);
}

bool any_matches(const std::vector<WildcardPattern>& patterns, std::string_view label) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [label](const WildcardPattern& pattern) { return pattern.matches(label); });
}

}  // namespace

bool is_local_page(std::string_view pageUrl) {
  constexpr std::string_view kHost = "localhost";
  constexpr std::string_view kOrigin = "appshell://localhost";
  // The main window's own pages take this road.
  if (pageUrl.starts_with(kOrigin)) {
    if (pageUrl.size() == kOrigin.size()) return true;
    const char next = pageUrl[kOrigin.size()];
    if (next == '/' || next == '?' || next == '#') return true;
  }
  const std::size_t colon = find_char(pageUrl, ':');
  if (colon == std::string_view::npos || !scheme_is_appshell(pageUrl.substr(0, colon))) return false;
  std::string_view rest = pageUrl.substr(colon + 1);
  if (rest.size() < 2 || rest[0] != '/' || rest[1] != '/') return false;
  rest.remove_prefix(2);
  std::string_view authority = rest.substr(0, authority_length(rest));
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  // "localhost:" has an empty port, which URLs treat as no port at all.
  if (authority.size() == kHost.size() + 1 && authority.back() == ':') authority.remove_suffix(1);
  // The comparison is exact and case-sensitive, so "localhost:8080" or "LOCALHOST" is remote.
  return authority == kHost;
}

std::optional<GrantMatch> check_grant(const PermissionTable& table, std::string_view key,
                                      std::string_view windowLabel, std::string_view webviewLabel,
                                      std::string_view pageUrl) {
  const bool local = is_local_page(pageUrl);

  if (const auto denied = table.denials.find(key); denied != table.denials.end()) {
    for (const CommandGrant& denial : denied->second) {
      // A denial refuses the call whatever the labels are, because only its origin is consulted.
      if (origin_agrees(denial.originKind, local, pageUrl)) return std::nullopt;
    }
  }

  const auto entry = table.grants.find(key);
  if (entry == table.grants.end()) return std::nullopt;

  GrantMatch kept;
  for (const CommandGrant& grant : entry->second) {
    if (!origin_agrees(grant.originKind, local, pageUrl)) continue;
    // A match in either label list is enough.
    if (any_matches(grant.webviewPatterns, webviewLabel) || any_matches(grant.windowPatterns, windowLabel)) {
      kept.push_back(&grant);
    }
  }
  if (kept.empty()) return std::nullopt;
  return kept;
}

}  // namespace appshell::context
