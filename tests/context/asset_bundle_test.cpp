// The asset bundle: the perfect hash, get_asset, iterate_assets,
// page_script_hashes, the bundler's tables and the compiled bundle.
#include "context/asset_bundle.h"

#include <brotli/decode.h>
#include <sodium.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "context/asset_bundle_index.h"
#include "tools/bundle_builder.h"
#include "tools/perfect_hash.h"

// Counts the allocations of this test program, to show that a miss makes none.
#include "bench/allocation_count.h"

namespace appshell::context {
namespace {

namespace fs = std::filesystem;

const fs::path kServing = fs::path(APPSHELL_TEST_DATA_DIR) / "serving";

std::vector<std::uint8_t> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::map<std::string, std::vector<std::uint8_t>> folder_files(const fs::path& folder) {
  std::map<std::string, std::vector<std::uint8_t>> files;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    if (e.is_regular_file()) files["/" + e.path().lexically_relative(folder).generic_string()] = read_file(e.path());
  }
  return files;
}

std::vector<std::uint8_t> bytes(std::string_view s) { return std::vector<std::uint8_t>(s.begin(), s.end()); }

// The window size that a Brotli stream header declares (RFC 7932, 9.1).
int declared_window_bits(std::span<const std::uint8_t> stream) {
  const unsigned bits = stream[0] | (stream.size() > 1 ? stream[1] << 8 : 0);
  if ((bits & 1) == 0) return 16;
  const unsigned n = (bits >> 1) & 7;
  if (n != 0) return static_cast<int>(17 + n);
  const unsigned m = (bits >> 4) & 7;
  return m == 0 ? 17 : static_cast<int>(8 + m);
}

TEST(KeyHash, IsLibsodiumsSipHash24With128BitOutput) {
  std::vector<unsigned char> data(64);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 37 + 5);
  for (const std::uint64_t hashKey : {0ull, 1ull, 0x0123456789ABCDEFull, ~0ull}) {
    unsigned char key[crypto_shorthash_siphashx24_KEYBYTES] = {};
    for (int i = 0; i < 8; ++i) key[8 + i] = static_cast<unsigned char>(hashKey >> (8 * i));
    for (std::size_t length = 0; length <= data.size(); ++length) {
      unsigned char expected[crypto_shorthash_siphashx24_BYTES];
      crypto_shorthash_siphashx24(expected, data.data(), length, key);
      std::uint64_t out[2];
      siphash24_128(0, hashKey, data.data(), length, out);
      for (int i = 0; i < 16; ++i) {
        ASSERT_EQ(static_cast<unsigned char>(out[i / 8] >> (8 * (i % 8))), expected[i]) << length << " " << i;
      }
      const KeyHashes h = hash_asset_key(hashKey, std::string_view(reinterpret_cast<const char*>(data.data()), length));
      EXPECT_EQ(h.g, static_cast<std::uint32_t>(out[0]));
      EXPECT_EQ(h.f1, static_cast<std::uint32_t>(out[0] >> 32));
      EXPECT_EQ(h.f2, static_cast<std::uint32_t>(out[1]));
    }
  }
}

TEST(PerfectHash, EveryOneOfThousandsOfKeysSelectsItsOwnEntry) {
  std::vector<std::string> owned;
  for (int i = 0; i < 4000; ++i) owned.push_back("/assets/chunk-" + std::to_string(i * 7919) + ".js");
  std::vector<std::string_view> keys(owned.begin(), owned.end());
  const tools::PerfectHash hash = tools::build_perfect_hash(keys);
  EXPECT_EQ(hash.displacements.size(), 800u);  // ceil(4000 / 5)
  ASSERT_EQ(hash.slotOfKey.size(), keys.size());
  std::vector<AssetEntry> entries(keys.size());
  std::set<std::uint32_t> slots;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_TRUE(slots.insert(hash.slotOfKey[i]).second) << "slot used twice";
    entries[hash.slotOfKey[i]].key = keys[i];
  }
  const AssetTable table{hash.hashKey, hash.displacements, entries};
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(select_slot(table.hashKey, table.displacements, entries.size(), keys[i]),
              static_cast<std::int64_t>(hash.slotOfKey[i]));
    const AssetEntry* found = find_asset_entry(table, keys[i]);
    ASSERT_NE(found, nullptr) << keys[i];
    EXPECT_EQ(found->key, keys[i]);
  }
  for (int i = 0; i < 4000; ++i) {
    const std::string miss = "/assets/chunk-" + std::to_string(i * 7919 + 1) + ".js";
    EXPECT_EQ(find_asset_entry(table, miss), nullptr) << miss;
  }
  EXPECT_EQ(find_asset_entry(table, ""), nullptr);
  EXPECT_EQ(find_asset_entry(table, "/ASSETS/CHUNK-0.JS"), nullptr);
}

TEST(PerfectHash, IsTheSameOnEveryRunAndHasAPairPerFiveKeys) {
  std::vector<std::string_view> keys;
  static const std::vector<std::string> owned = [] {
    std::vector<std::string> v;
    for (int i = 0; i < 731; ++i) v.push_back("/static/file-" + std::to_string(i));
    return v;
  }();
  for (const auto& k : owned) keys.push_back(k);
  const auto a = tools::build_perfect_hash(keys);
  const auto b = tools::build_perfect_hash(keys);
  EXPECT_EQ(a.displacements.size(), 147u);  // as in the full build: 731 entries, 147 pairs
  EXPECT_EQ(a.hashKey, b.hashKey);
  EXPECT_EQ(a.slotOfKey, b.slotOfKey);
  EXPECT_TRUE(tools::build_perfect_hash({}).displacements.empty());
}

TEST(AssetBundle, AnIndexWithoutDisplacementPairsHoldsNothing) {
  const AssetBundle empty;
  EXPECT_FALSE(empty.get_asset("/index.html"));
  EXPECT_FALSE(empty.get_asset(""));
  EXPECT_TRUE(empty.iterate_assets().empty());
  EXPECT_TRUE(empty.page_script_hashes("/index.html").empty());
}

TEST(AssetBundle, BuiltFromAFolderGivesBackEveryFile) {
  const tools::BuiltBundle built = tools::build_bundle_from_folder(kServing);
  const AssetBundle bundle = built.bundle();
  const auto files = folder_files(kServing);
  ASSERT_EQ(bundle.iterate_assets().size(), files.size());
  EXPECT_EQ(built.size(), files.size());
  std::set<std::string> seen;
  for (const AssetEntry& entry : bundle.iterate_assets()) {
    EXPECT_TRUE(seen.insert(std::string(entry.key)).second) << entry.key;
    ASSERT_TRUE(files.count(std::string(entry.key))) << entry.key;
    // One complete Brotli stream with a 22-bit window.
    EXPECT_EQ(declared_window_bits(entry.data), 22) << entry.key;
    std::vector<std::uint8_t> plain(files.at(std::string(entry.key)).size() + 16);
    std::size_t size = plain.size();
    ASSERT_EQ(BrotliDecoderDecompress(entry.data.size(), entry.data.data(), &size, plain.data()),
              BROTLI_DECODER_RESULT_SUCCESS);
    plain.resize(size);
    EXPECT_EQ(plain, files.at(std::string(entry.key))) << entry.key;
  }
  for (const auto& [key, content] : files) {
    const auto asset = bundle.get_asset(key);
    ASSERT_TRUE(asset) << key;
    EXPECT_EQ(*asset, content) << key;
  }
  EXPECT_THAT(seen, testing::Contains("/index.html"));
  EXPECT_THAT(seen, testing::Contains("/assets/index-BV6efl50.js"));
  EXPECT_THAT(seen, testing::Contains("/a%zz"));
  EXPECT_EQ(bundle.page_hash_table().hashKey, bundle.table().hashKey);
  EXPECT_TRUE(bundle.page_hash_table().entries.empty());
  EXPECT_TRUE(bundle.page_hash_table().displacements.empty());
}

TEST(AssetBundle, KeysAreExactAndCaseSensitive) {
  const tools::BuiltBundle built = tools::build_bundle_from_folder(kServing);
  const AssetBundle bundle = built.bundle();
  EXPECT_TRUE(bundle.get_asset("/index.html"));
  for (const char* miss : {"/INDEX.HTML", "index.html", "/index.html/", "/index.htm", "//index.html",
                           "/assets/missing.js", ""}) {
    EXPECT_FALSE(bundle.get_asset(miss)) << miss;
  }
}

TEST(AssetBundle, AMissAllocatesNothing) {
  const tools::BuiltBundle built = tools::build_bundle_from_folder(kServing);
  const AssetBundle bundle = built.bundle();
  const std::size_t before = appshell::bench::allocations.load();
  for (int i = 0; i < 100; ++i) {
    EXPECT_FALSE(bundle.get_asset("/assets/missing.js").has_value());
    EXPECT_FALSE(bundle.get_asset("/INDEX.HTML").has_value());
  }
  EXPECT_EQ(appshell::bench::allocations.load(), before);
}

TEST(AssetBundle, ScriptHashesAreTheHashSourcesOfTheScriptsInKeyOrder) {
  const tools::BuiltBundle built = tools::build_bundle_from_folder(kServing);
  const AssetBundle bundle = built.bundle();
  const auto hashes = bundle.page_script_hashes("/index.html");
  ASSERT_EQ(hashes.size(), 1u);  // one ".js" file in the fixture
  EXPECT_EQ(hashes[0].kind, ScriptHashKind::Script);
  EXPECT_EQ(hashes[0].text, "'sha256-XelcglYxakyLA2Erqk23EjWy+yT2r46VaQvjxr9DFfc='");
  EXPECT_EQ(hashes[0].text.size(), 53u);

  auto more = tools::build_bundle({{"/b.js", bytes("b")}, {"/a.js", bytes("a")}, {"/c.css", bytes("c")}});
  ASSERT_TRUE(more.ok()) << more.error();
  const auto list = more->bundle().page_script_hashes("/anything");
  ASSERT_EQ(list.size(), 2u);
  // SHA-256("a") and SHA-256("b").
  EXPECT_EQ(list[0].text, "'sha256-ypeBEsobvcr6wjGzmiPcTaeG7/gUfE5yuYB3ha/uSLs='");
  EXPECT_EQ(list[1].text, "'sha256-PiPoFgA5WUoziU9lZOGxNIu9egCI1CxKy3PurtWcAJ0='");
}

TEST(AssetBundle, PageScriptHashesAppendThePagesOwnList) {
  const ScriptHash common[] = {{ScriptHashKind::Script, "'sha256-common'"}};
  const ScriptHash own[] = {{ScriptHashKind::Style, "'sha256-own'"}};
  const std::vector<std::string_view> keys = {"/index.html", "/turnstile.html"};
  const auto hash = tools::build_perfect_hash(keys);
  std::vector<PageHashEntry> entries(2);
  entries[hash.slotOfKey[0]] = {"/index.html", own};
  entries[hash.slotOfKey[1]] = {"/turnstile.html", {}};
  const AssetBundle bundle(AssetTable{}, common, PageHashTable{hash.hashKey, hash.displacements, entries});
  const auto page = bundle.page_script_hashes("/index.html");
  ASSERT_EQ(page.size(), 2u);
  EXPECT_EQ(page[0].text, "'sha256-common'");
  EXPECT_EQ(page[1].text, "'sha256-own'");
  EXPECT_EQ(page[1].kind, ScriptHashKind::Style);
  EXPECT_EQ(bundle.page_script_hashes("/turnstile.html").size(), 1u);
  EXPECT_EQ(bundle.page_script_hashes("/other.html").size(), 1u);
}

TEST(AssetBundle, DataThatDoesNotDecompressIsNone) {
  auto built = tools::build_bundle({{"/good.txt", bytes(std::string(5000, 'x') + "end")}});
  ASSERT_TRUE(built.ok());
  const AssetEntry& good = built->bundle().iterate_assets()[0];
  const std::vector<std::uint8_t> stream(good.data.begin(), good.data.end());
  std::vector<std::uint8_t> truncated(stream.begin(), stream.end() - 1);
  std::vector<std::uint8_t> trailing = stream;
  trailing.push_back(0x00);
  std::vector<std::uint8_t> garbage = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x12};
  for (const std::vector<std::uint8_t>* data : {&truncated, &trailing, &garbage}) {
    const AssetEntry entry{"/good.txt", *data};
    const AssetBundle bundle(AssetTable{built->bundle().table().hashKey, built->bundle().table().displacements,
                                        std::span<const AssetEntry>(&entry, 1)},
                             {}, {});
    EXPECT_FALSE(bundle.get_asset("/good.txt").has_value());
  }
  EXPECT_EQ(built->bundle().get_asset("/good.txt")->size(), 5003u);
}

TEST(AssetBundle, LargeFilesGrowTheirBufferAndDecodeWhole) {
  std::vector<std::uint8_t> big(3 * 1024 * 1024);
  std::uint32_t x = 12345;
  for (auto& b : big) {
    x = x * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>("abcdefgh"[(x >> 16) & 7]);
  }
  auto built = tools::build_bundle({{"/big.bin", big}, {"/empty.txt", {}}}, tools::BundleOptions{.quality = 5});
  ASSERT_TRUE(built.ok());
  EXPECT_LT(built->compressed_bytes(), big.size());
  EXPECT_EQ(*built->bundle().get_asset("/big.bin"), big);
  EXPECT_EQ(built->bundle().get_asset("/empty.txt")->size(), 0u);
}

TEST(AssetBundle, TheBuiltBundleOutlivesMoves) {
  tools::BuiltBundle first = tools::build_bundle_from_folder(kServing);
  const AssetBundle before = first.bundle();
  tools::BuiltBundle second = std::move(first);
  tools::BuiltBundle third;
  third = std::move(second);
  EXPECT_TRUE(before.get_asset("/index.html"));
  EXPECT_TRUE(third.bundle().get_asset("/index.html"));
}

TEST(AssetBundle, TheBundlerRejectsBadInput) {
  EXPECT_FALSE(tools::try_build_bundle_from_folder(kServing / "no-such-folder").ok());
  EXPECT_THROW(tools::build_bundle_from_folder(kServing / "no-such-folder"), std::runtime_error);
  EXPECT_FALSE(tools::build_bundle({{"/a", bytes("1")}, {"/a", bytes("2")}}).ok());
  EXPECT_FALSE(tools::build_bundle({{"/a", bytes("1")}}, tools::BundleOptions{.quality = 12}).ok());
}

TEST(AssetBundle, TheGeneratedSourceDefinesTheCompiledBundle) {
  const tools::BuiltBundle built = tools::build_bundle_from_folder(kServing);
  const std::string source = tools::generate_bundle_source(built.bundle(), "fixture");
  EXPECT_THAT(source, testing::HasSubstr("AssetBundle compiled_asset_bundle()"));
  EXPECT_THAT(source, testing::HasSubstr("constexpr AssetEntry kEntries[]"));
  EXPECT_THAT(source, testing::HasSubstr("{\"/index.html\", std::span<const std::uint8_t>(kData"));
  EXPECT_THAT(source, testing::HasSubstr("'sha256-XelcglYxakyLA2Erqk23EjWy+yT2r46VaQvjxr9DFfc='"));
  const std::string empty = tools::generate_bundle_source(AssetBundle{});
  EXPECT_THAT(empty, testing::Not(testing::HasSubstr("kEntries")));
}

TEST(CompiledAssetBundle, HoldsTheFrontendFolder) {
  const AssetBundle bundle = compiled_asset_bundle();
  const auto files = folder_files(APPSHELL_FRONTEND_DIR);
  ASSERT_EQ(bundle.iterate_assets().size(), files.size());
  std::size_t scripts = 0;
  for (const auto& [key, content] : files) {
    const auto asset = bundle.get_asset(key);
    ASSERT_TRUE(asset) << key;
    EXPECT_EQ(*asset, content) << key;
    if (key.ends_with(".js")) ++scripts;
  }
  EXPECT_EQ(bundle.page_script_hashes("/index.html").size(), scripts);
  EXPECT_EQ(bundle.page_hash_table().hashKey, bundle.table().hashKey);
  EXPECT_TRUE(bundle.page_hash_table().entries.empty());
  const auto index = bundle.get_asset("/index.html");
  ASSERT_TRUE(index);
  EXPECT_THAT(std::string(index->begin(), index->end()), testing::HasSubstr("Velmoor Varuri"));
}

}  // namespace
}  // namespace appshell::context
