#pragma once
// The perfect hash with displacements behind AssetTable and PageHashTable.
//
// A key is hashed once with SipHash-2-4 with 128-bit output (the function of
// libsodium's crypto_shorthash_siphashx24, written out here so that a lookup
// inlines it) under the 16-byte key made of 8 zero bytes and the table's 64-bit
// hash key in little-endian order. The output gives three 32-bit numbers g, f1
// and f2 (its little-endian words 0, 1 and 2). The pair
// d = displacements[g % pairs] then selects the entry
// (d.second + f1 * d.first + f2) % entries, in wrapping 32-bit arithmetic.
// The build step (tools/perfect_hash.h) chooses the hash key and the pairs so
// that every key of the table selects its own entry.
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>

#include "context/asset_bundle.h"

namespace appshell::context {

struct KeyHashes {
  std::uint32_t g = 0;
  std::uint32_t f1 = 0;
  std::uint32_t f2 = 0;
};

namespace siphash_detail {

inline std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

inline std::uint64_t load_le64(const unsigned char* p) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

struct State {
  std::uint64_t v0, v1, v2, v3;
  void round() {
    v0 += v1; v1 = rotl(v1, 13); v1 ^= v0; v0 = rotl(v0, 32);
    v2 += v3; v3 = rotl(v3, 16); v3 ^= v2;
    v0 += v3; v3 = rotl(v3, 21); v3 ^= v0;
    v2 += v1; v1 = rotl(v1, 17); v1 ^= v2; v2 = rotl(v2, 32);
  }
};

}  // namespace siphash_detail

// SipHash-2-4 with 128-bit output of `data` under the key (k0, k1): out[0] is
// the little-endian value of output bytes 0 to 7, out[1] of bytes 8 to 15.
inline void siphash24_128(std::uint64_t k0, std::uint64_t k1, const void* data, std::size_t length,
                          std::uint64_t out[2]) {
  using siphash_detail::load_le64;
  siphash_detail::State s{0x736f6d6570736575ull ^ k0, 0x646f72616e646f6dull ^ k1 ^ 0xee,
                          0x6c7967656e657261ull ^ k0, 0x7465646279746573ull ^ k1};
  const auto* p = static_cast<const unsigned char*>(data);
  const std::size_t whole = length & ~std::size_t{7};
  for (std::size_t i = 0; i < whole; i += 8) {
    const std::uint64_t m = load_le64(p + i);
    s.v3 ^= m;
    s.round();
    s.round();
    s.v0 ^= m;
  }
  std::uint64_t b = static_cast<std::uint64_t>(length) << 56;
  for (std::size_t i = 0; i < (length & 7); ++i) b |= static_cast<std::uint64_t>(p[whole + i]) << (8 * i);
  s.v3 ^= b;
  s.round();
  s.round();
  s.v0 ^= b;
  s.v2 ^= 0xee;
  for (int i = 0; i < 4; ++i) s.round();
  out[0] = s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
  s.v1 ^= 0xdd;
  for (int i = 0; i < 4; ++i) s.round();
  out[1] = s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

inline KeyHashes hash_asset_key(std::uint64_t hashKey, std::string_view key) {
  std::uint64_t out[2];
  siphash24_128(0, hashKey, key.data(), key.size(), out);
  return KeyHashes{static_cast<std::uint32_t>(out[0]), static_cast<std::uint32_t>(out[0] >> 32),
                   static_cast<std::uint32_t>(out[1])};
}

inline std::uint32_t displaced_index(const KeyHashes& h, DisplacementPair d, std::uint32_t entries) {
  return (d.second + h.f1 * d.first + h.f2) % entries;
}

// The slot that `key` selects; none (-1) for an index without displacement pairs or entries.
inline std::int64_t select_slot(std::uint64_t hashKey, std::span<const DisplacementPair> displacements,
                                std::size_t entries, std::string_view key) {
  if (displacements.empty() || entries == 0) return -1;
  const KeyHashes h = hash_asset_key(hashKey, key);
  const DisplacementPair d = displacements[h.g % displacements.size()];
  return displaced_index(h, d, static_cast<std::uint32_t>(entries));
}

// The entry of `table` (an AssetTable or a PageHashTable) stored under exactly
// `key`: one hash, one key comparison, no allocation.
template <typename Table>
inline const auto* find_table_entry(const Table& table, std::string_view key) {
  using Entry = std::remove_cvref_t<decltype(table.entries[0])>;
  const std::int64_t slot = select_slot(table.hashKey, table.displacements, table.entries.size(), key);
  if (slot < 0) return static_cast<const Entry*>(nullptr);
  const Entry& e = table.entries[static_cast<std::size_t>(slot)];
  return e.key == key ? &e : static_cast<const Entry*>(nullptr);
}

inline const AssetEntry* find_asset_entry(const AssetTable& table, std::string_view key) {
  return find_table_entry(table, key);
}

inline const PageHashEntry* find_page_hash_entry(const PageHashTable& table, std::string_view key) {
  return find_table_entry(table, key);
}

}  // namespace appshell::context
