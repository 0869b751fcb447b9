#pragma once
// The embedded web client: every file as one Brotli stream under its URL path,
// found through a perfect hash with displacements. The bundle only refers to its
// tables; they live in read-only data (or, in tests, in storage owned elsewhere).
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace appshell::context {

struct AssetEntry {
  std::string_view key;
  std::span<const std::uint8_t> data;  // one complete Brotli stream
};

struct DisplacementPair {
  std::uint32_t first;
  std::uint32_t second;
};

struct AssetTable {
  std::uint64_t hashKey = 0;
  std::span<const DisplacementPair> displacements;
  std::span<const AssetEntry> entries;
};

enum class ScriptHashKind { Script, Style };

struct ScriptHash {
  ScriptHashKind kind = ScriptHashKind::Script;
  std::string_view text;  // "'sha256-…'"
};

struct PageHashEntry {
  std::string_view key;
  std::span<const ScriptHash> hashes;
};

struct PageHashTable {
  std::uint64_t hashKey = 0;
  std::span<const DisplacementPair> displacements;
  std::span<const PageHashEntry> entries;
};

class AssetBundle {
 public:
  AssetBundle() = default;
  AssetBundle(AssetTable table, std::span<const ScriptHash> scriptHashes, PageHashTable pageHashes)
      : table_(table), scriptHashes_(scriptHashes), pageHashes_(pageHashes) {}

  // The set-up step: nothing to do, the tables are ready as built.
  void setup() const {}

  // The decompressed file stored under exactly `key`; none on a miss or a decode error.
  std::optional<std::vector<std::uint8_t>> get_asset(std::string_view key) const;

  // Every entry once, in table order, with its stored (compressed) bytes.
  std::span<const AssetEntry> iterate_assets() const { return table_.entries; }

  std::vector<ScriptHash> page_script_hashes(std::string_view pageKey) const;

  const AssetTable& table() const { return table_; }
  std::span<const ScriptHash> script_hashes() const { return scriptHashes_; }
  const PageHashTable& page_hash_table() const { return pageHashes_; }

 private:
  AssetTable table_;
  std::span<const ScriptHash> scriptHashes_;
  PageHashTable pageHashes_;
};

// The bundle generated from the frontend folder at build time (library appshell_compiled_assets).
AssetBundle compiled_asset_bundle();

}  // namespace appshell::context
