/*
 * Finds a perfect hash for the asset keys. For each hash key drawn from a fixed splitmix64
 * sequence, try_hash_key puts the keys into about n / 5 buckets by their g hash and gives each
 * bucket, largest first, the first displacement pair under which all its keys land in distinct
 * free slots among n. Slots come from context::displaced_index on context::hash_asset_key's
 * hashes. When any bucket finds no pair, the next hash key is tried, up to 1000.
 */
#include "perfect_hash.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "context/asset_bundle_index.h"

namespace appshell::tools {
namespace {

// bucketCount is ceil(n / kLambda): 12 keys give (12 + 4) / 5 = 3 buckets.
constexpr std::size_t kLambda = 5;  // keys per bucket, on average

// Advances the state and mixes it; each call gives the next hash key of the sequence.
std::uint64_t splitmix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Gives nullopt as soon as one bucket has no pair that fits.
std::optional<PerfectHash> try_hash_key(std::span<const std::string_view> keys, std::uint64_t hashKey) {
  const std::size_t n = keys.size();
  std::vector<context::KeyHashes> hashes;
  hashes.reserve(n);
  for (const auto key : keys) hashes.push_back(context::hash_asset_key(hashKey, key));

  const std::size_t bucketCount = (n + kLambda - 1) / kLambda;
  struct Bucket {
    std::size_t index;
    std::vector<std::uint32_t> keys;
  };
  std::vector<Bucket> buckets(bucketCount);
  for (std::size_t i = 0; i < bucketCount; ++i) buckets[i].index = i;
  for (std::size_t i = 0; i < n; ++i) buckets[hashes[i].g % bucketCount].keys.push_back(static_cast<std::uint32_t>(i));
  // Largest bucket first; equal sizes keep their order, so the result is reproducible.
  std::stable_sort(buckets.begin(), buckets.end(),
                   [](const Bucket& a, const Bucket& b) { return a.keys.size() > b.keys.size(); });

  PerfectHash result;
  result.hashKey = hashKey;
  result.displacements.assign(bucketCount, context::DisplacementPair{0, 0});
  result.slotOfKey.assign(n, 0);
  // taken marks slots of buckets already placed; tried holds attempt numbers, so it needs no
  // clearing between attempts, and two keys of one bucket on the same slot fail the attempt.
  // attempt is raised before use, so the initial zeros never match.
  std::vector<bool> taken(n, false);
  // A slot that the current attempt has used holds the attempt's number.
  std::vector<std::uint64_t> tried(n, 0);
  std::uint64_t attempt = 0;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> placed;  // (slot, key)
  const auto entries = static_cast<std::uint32_t>(n);

  for (const Bucket& bucket : buckets) {
    if (bucket.keys.empty()) continue;  // its pair stays (0, 0); no key selects it
    bool done = false;
    // Tries pairs with d1 and d2 each below n, d2 fastest, up to n squared attempts per bucket.
    for (std::uint32_t d1 = 0; d1 < entries && !done; ++d1) {
      for (std::uint32_t d2 = 0; d2 < entries && !done; ++d2) {
        placed.clear();
        ++attempt;
        bool fits = true;
        for (const std::uint32_t key : bucket.keys) {
          const std::uint32_t slot = context::displaced_index(hashes[key], {d1, d2}, entries);
          if (taken[slot] || tried[slot] == attempt) {
            fits = false;
            break;
          }
          tried[slot] = attempt;
          placed.emplace_back(slot, key);
        }
        // Slots are marked taken only once every key of the bucket fits.
        if (!fits) continue;
        result.displacements[bucket.index] = {d1, d2};
        for (const auto& [slot, key] : placed) {
          taken[slot] = true;
          result.slotOfKey[key] = slot;
        }
        done = true;
      }
    }
    if (!done) return std::nullopt;
  }
  return result;
}

}  // namespace

PerfectHash build_perfect_hash(std::span<const std::string_view> keys) {
  // An empty key list returns at once with the first hash key and no pairs or slots.
  std::uint64_t seed = 0x56454C4D4F4F5231ull;  // a fixed start, for reproducible builds
  for (int tries = 0; tries < 1000; ++tries) {
    const std::uint64_t hashKey = splitmix64(seed);
    if (keys.empty()) return PerfectHash{hashKey, {}, {}};
    if (auto result = try_hash_key(keys, hashKey)) return std::move(*result);
  }
  throw std::runtime_error("no perfect hash found for the asset keys (are two keys equal?)");
}

}  // namespace appshell::tools
