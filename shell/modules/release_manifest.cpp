/*
 * Decodes an update endpoint's response body, reads it into a ReleaseManifest, and picks this
 * platform's archive from it. The parsed JSON value keeps one entry per key, so
 * decode_release_json passes a parse callback, RepeatWatch, that follows the nesting of objects
 * and arrays and records the first manifest field given twice. read_release_manifest reports that
 * repeat and checks the type of each field. It strips leading "v"s from the version and parses it
 * as SemVer, parses pub_date as RFC 3339, and rewrites each URL in its parsed form.
 * choose_release_archive and release_is_offered work on the result.
 */
#include "shell/modules/release_manifest.h"

#include <set>

#include "base/url.h"

namespace appshell::shell {
namespace {

using Json = nlohmann::ordered_json;

// The manifest's own fields; `name` counts as `version`.
std::string_view manifest_field(std::string_view key) {
  // Mapping "name" to "version" makes a body that gives both count as a repeated `version`.
  if (key == "name") return "version";
  for (std::string_view field : {"version", "notes", "pub_date", "platforms", "url", "signature"})
    if (key == field) return field;
  // Other keys map to empty and are never checked for repeats.
  return {};
}

std::string_view platform_field(std::string_view key) {
  if (key == "url" || key == "signature") return key;
  return {};
}

// Follows the parser through the document and notes the first manifest field given
// twice: at the top level, and inside an entry of the top-level `platforms`.
class RepeatWatch {
 public:
  // Returning true keeps every parsed value; the callback only watches.
  bool operator()(int, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      // Each object or array pushes a frame, so frames_.size() is the nesting depth of the key
      // being read.
      case Json::parse_event_t::object_start: frames_.push_back({true, {}, {}}); break;
      case Json::parse_event_t::array_start: frames_.push_back({false, {}, {}}); break;
      case Json::parse_event_t::object_end:
      case Json::parse_event_t::array_end:
        // A frame is popped only when frames_ is not empty.
        if (!frames_.empty()) frames_.pop_back();
        break;
      // For a key event, `parsed` holds the key's text.
      case Json::parse_event_t::key: note_key(parsed.get<std::string>()); break;
      case Json::parse_event_t::value: break;
    }
    return true;
  }
  std::string repeated;

 private:
  struct Frame {
    bool object;
    std::string key;
    std::set<std::string, std::less<>> seen;
  };

  void note_key(const std::string& key) {
    // The key is stored even after a repeat is found, because deeper frames check frames_[0].key
    // to tell they are inside `platforms`.
    Frame& frame = frames_.back();
    frame.key = key;
    if (!repeated.empty()) return;
    std::string_view field;
    if (frames_.size() == 1) field = manifest_field(key);
    else if (frames_.size() == 3 && frames_[0].key == "platforms" && frames_[1].object) field = platform_field(key);
    // A failed emplace means this frame already has the field: {"name": "1.0", "version": "1.0"}
    // records "version".
    if (!field.empty() && !frame.seen.emplace(field).second) repeated = std::string(field);
  }

  std::vector<Frame> frames_;
};

// The parser's text without its "[json.exception...] " tag.
std::string parser_message(const std::exception& error) {
  // A message that starts with the parser's tag loses everything up to and including the first "]
  // ".
  std::string text = error.what();
  if (text.starts_with("[json.exception.")) {
    if (std::size_t end = text.find("] "); end != std::string::npos) text.erase(0, end + 2);
  }
  return text;
}

Error invalid_type(std::string_view field, const Json& value, std::string_view expected) {
  return Error{"invalid type for `" + std::string(field) + "`: " + std::string(value.type_name()) + ", expected " +
               std::string(expected)};
}

// A present, non-null value of `object` under `key`, or null.
const Json* given(const Json& object, std::string_view key) {
  // A null value counts as absent, so "notes": null reads the same as no notes.
  auto it = object.find(key);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

Result<std::optional<std::string>> optional_text(const Json& object, std::string_view key) {
  const Json* value = given(object, key);
  if (value == nullptr) return std::optional<std::string>{};
  if (!value->is_string()) return invalid_type(key, *value, "a string or null");
  return std::optional<std::string>(value->get<std::string>());
}

// The URL is replaced by its parsed form, and a URL that does not parse rejects the whole
// manifest.
Result<std::string> url_text(const std::string& text) {
  Result<Url> url = Url::parse(text);
  if (!url) return Error{url.error()};
  return url->to_string();
}

Result<ReleaseArchive> read_platform_entry(const std::string& key, const Json& entry) {
  ReleaseArchive archive;
  // The array form needs exactly two strings, URL then signature; in the object form, keys other
  // than url and signature are ignored.
  if (entry.is_array()) {
    if (entry.size() != 2) return Error{"invalid length " + std::to_string(entry.size()) + " of platform `" + key +
                                        "`, expected an array of 2 elements"};
    if (!entry[0].is_string()) return invalid_type("url", entry[0], "a string");
    if (!entry[1].is_string()) return invalid_type("signature", entry[1], "a string");
    archive.url = entry[0].get<std::string>();
    archive.signature = entry[1].get<std::string>();
  } else if (entry.is_object()) {
    for (const char* field : {"url", "signature"}) {
      auto it = entry.find(field);
      if (it == entry.end()) return Error{"missing field `" + std::string(field) + "` of platform `" + key + "`"};
      if (!it->is_string()) return invalid_type(field, *it, "a string");
    }
    archive.url = entry["url"].get<std::string>();
    archive.signature = entry["signature"].get<std::string>();
  } else {
    // The error names the entry as "platforms.<key>".
    return invalid_type("platforms." + key, entry, "an object or an array of 2 elements");
  }
  Result<std::string> url = url_text(archive.url);
  if (!url) return Error{url.error()};
  archive.url = std::move(*url);
  return archive;
}

}  // namespace

Result<ReceivedJson> decode_release_json(std::string_view body) {
  RepeatWatch watch;
  ReceivedJson received;
  try {
    // std::ref lets the parser work on this watch instead of a copy, so the recorded repeat can be
    // read afterwards; malformed JSON throws and becomes the decoding message.
    received.value = Json::parse(body, std::ref(watch));
  } catch (const Json::exception& error) {
    return Error{"error decoding response body: " + parser_message(error)};
  }
  received.repeated_field = std::move(watch.repeated);
  return received;
}

Result<ReleaseManifest> read_release_manifest(const ReceivedJson& json) {
  const Json& object = json.value;
  // The type check comes before the repeat check, so a body that is not an object reports its
  // type.
  if (!object.is_object()) return Error{"invalid type: " + std::string(object.type_name()) + ", expected a release manifest object"};
  if (!json.repeated_field.empty()) return Error{"duplicate field `" + json.repeated_field + "`"};

  ReleaseManifest manifest;
  const Json* version = given(object, "version");
  // `name` is used only when `version` is absent or null.
  if (version == nullptr) version = given(object, "name");
  if (version == nullptr) return Error{"missing field `version`"};
  if (!version->is_string()) return invalid_type("version", *version, "a string");
  std::string_view version_text = version->get_ref<const std::string&>();
  while (version_text.starts_with('v')) version_text.remove_prefix(1);
  Result<SemVer> parsed = SemVer::parse(version_text);
  if (!parsed) return Error{parsed.error()};
  manifest.version = std::move(*parsed);

  Result<std::optional<std::string>> notes = optional_text(object, "notes");
  if (!notes) return Error{notes.error()};
  manifest.notes = std::move(*notes);

  Result<std::optional<std::string>> pub_date = optional_text(object, "pub_date");
  if (!pub_date) return Error{pub_date.error()};
  if (*pub_date) {
    Result<Rfc3339Time> time = Rfc3339Time::parse(**pub_date);
    if (!time) return Error{"invalid value for `pub_date`: " + time.error()};
    manifest.pub_date = *time;
  }

  // With `platforms`, the top-level url and signature are not read at all, not even for their
  // types.
  if (const Json* platforms = given(object, "platforms")) {
    if (!platforms->is_object()) return invalid_type("platforms", *platforms, "an object or null");
    manifest.platforms.emplace();
    for (const auto& [key, entry] : platforms->items()) {
      Result<ReleaseArchive> archive = read_platform_entry(key, entry);
      if (!archive) return Error{archive.error()};
      // A repeated platform key has already collapsed to one value in the parser.
      manifest.platforms->insert_or_assign(key, std::move(*archive));
    }
    return manifest;
  }

  Result<std::optional<std::string>> url = optional_text(object, "url");
  if (!url) return Error{url.error()};
  Result<std::optional<std::string>> signature = optional_text(object, "signature");
  if (!signature) return Error{signature.error()};
  // The URL is checked and parsed before the signature, so a bad URL is reported ahead of a
  // missing signature.
  if (!*url) return Error{"the `url` field was not set on the updater response"};
  Result<std::string> address = url_text(**url);
  if (!address) return Error{address.error()};
  if (!*signature) return Error{"the `signature` field was not set on the updater response"};
  manifest.everywhere = {std::move(*address), std::move(**signature)};
  return manifest;
}

// For the words linux, x86_64 and appimage, the keys are "linux-x86_64-appimage" and then
// "linux-x86_64".
std::vector<std::string> fallback_platform_keys(const PlatformWords& words) {
  const std::string os_arch = std::string(words.os) + "-" + std::string(words.arch);
  return {os_arch + "-" + std::string(words.bundle_type), os_arch};
}

Result<ReleaseArchive> choose_release_archive(const ReleaseManifest& manifest, const std::optional<std::string>& target,
                                              const PlatformWords& words) {
  // Without `platforms`, the top-level pair is used and any target is ignored.
  if (!manifest.platforms) return manifest.everywhere;
  if (target) {
    // A given target must match a key exactly; the fallback keys are not tried.
    auto found = manifest.platforms->find(*target);
    if (found == manifest.platforms->end())
      return Error{"the platform `" + *target + "` was not found in the response `platforms` object"};
    return found->second;
  }
  const std::vector<std::string> keys = fallback_platform_keys(words);
  for (const std::string& key : keys) {
    if (auto found = manifest.platforms->find(key); found != manifest.platforms->end()) return found->second;
  }
  std::string listed = "[";
  // The tried keys are listed as ["k1", "k2"] in the message.
  for (std::size_t i = 0; i < keys.size(); ++i) listed += (i ? ", \"" : "\"") + keys[i] + "\"";
  listed += "]";
  return Error{"None of the fallback platforms `" + listed + "` were found in the response `platforms` object"};
}

bool release_is_offered(const SemVer& current, const SemVer& release, bool allow_downgrades) {
  // With allow_downgrades, a lower version is offered as well, but an equal version never is.
  return allow_downgrades ? release != current : release > current;
}

}  // namespace appshell::shell
