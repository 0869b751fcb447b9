#pragma once
// Builds the perfect hash with displacements of context/asset_bundle_index.h
// (CHD: buckets of about 5 keys, largest bucket first, each given the first
// displacement pair under which all its keys land in free slots).
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "context/asset_bundle.h"

namespace appshell::tools {

struct PerfectHash {
  std::uint64_t hashKey = 0;
  std::vector<context::DisplacementPair> displacements;  // ceil(n / 5) pairs; none for no keys
  std::vector<std::uint32_t> slotOfKey;                  // the entry slot of each key, by key index
};

// Keys must be distinct. The hash keys tried come from a fixed sequence, so the
// result is the same on every run for the same keys.
PerfectHash build_perfect_hash(std::span<const std::string_view> keys);

}  // namespace appshell::tools
