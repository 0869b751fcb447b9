#pragma once
// The release manifest an update endpoint serves, read from the response body, and
// the archive chosen from it for this platform.
//
//   {"version": "1.2.0", "notes": "...", "pub_date": "2024-05-01T12:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://...", "signature": "..."}}}
//
// `name` is another key for `version`; leading "v"s of the version are dropped. A
// platform entry may also be a two-element array [url, signature]. Without
// `platforms`, the top-level `url` and `signature` serve every platform.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "base/rfc3339.h"
#include "base/semver.h"

namespace appshell::shell {

// The body as JSON (its keys in the order received), and the first field of the
// manifest that the body gave twice, which the JSON value itself no longer shows.
struct ReceivedJson {
  nlohmann::ordered_json value;
  std::string repeated_field;  // empty: none
};

// The decoding message "error decoding response body: ..." when the body is not JSON.
Result<ReceivedJson> decode_release_json(std::string_view body);

struct ReleaseArchive {
  std::string url;
  std::string signature;
};

struct ReleaseManifest {
  SemVer version;
  std::optional<std::string> notes;
  std::optional<Rfc3339Time> pub_date;
  // With `platforms`: its entries by key. Without: `everywhere`.
  std::optional<std::map<std::string, ReleaseArchive, std::less<>>> platforms;
  ReleaseArchive everywhere;
};

// The manifest, or the reader's message (a missing or repeated field, a wrong type, a
// version, date or URL that does not parse, an unset `url` or `signature`).
Result<ReleaseManifest> read_release_manifest(const ReceivedJson& json);

// This build's words in the platform keys.
struct PlatformWords {
  std::string_view os;
  std::string_view arch;
  std::string_view bundle_type;
};

// The keys tried without a target: os-arch-bundle_type, then os-arch.
std::vector<std::string> fallback_platform_keys(const PlatformWords& words);

// The archive for this platform: the top-level pair without `platforms`; the entry of
// exactly `target` when one is given; else the first fallback key present.
Result<ReleaseArchive> choose_release_archive(const ReleaseManifest& manifest, const std::optional<std::string>& target,
                                              const PlatformWords& words);

// Whether the release is offered: any difference from the current version with
// `allow_downgrades`, else a higher version (precedence, then build metadata).
bool release_is_offered(const SemVer& current, const SemVer& release, bool allow_downgrades);

}  // namespace appshell::shell
