/*
 * Turns a list of files in memory, or every regular file under a folder, into the tables of an
 * asset bundle. build_bundle sorts and checks the keys, Brotli-compresses each file on a small
 * pool of threads, asks build_perfect_hash for a slot per key, and lays keys, streams and entries
 * out by slot in one heap-held Storage. BuiltBundle owns that Storage through a unique_ptr, so the
 * views that bundle() hands out keep pointing at the same heap vectors when the BuiltBundle is
 * moved. The folder functions only gather files and pass them on to build_bundle; one reports
 * failure as a Result, the other throws.
 */
#include "bundle_builder.h"

#include <brotli/encode.h>
#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "file_io.h"
#include "perfect_hash.h"

namespace appshell::tools {

// Filled once by build_bundle and not changed after: entries views keys and data, and scriptHashes
// views hashTexts, so those three vectors must not be resized or reassigned once the views exist.
struct BuiltBundle::Storage {
  std::vector<std::string> keys;                 // by slot
  std::vector<std::vector<std::uint8_t>> data;  // by slot
  std::vector<context::AssetEntry> entries;      // by slot, viewing keys and data
  std::vector<context::DisplacementPair> displacements;
  std::vector<std::string> hashTexts;
  std::vector<context::ScriptHash> scriptHashes;  // viewing hashTexts
  std::uint64_t hashKey = 0;
  std::uint64_t plainBytes = 0;
  std::uint64_t compressedBytes = 0;
};

BuiltBundle::BuiltBundle() : storage_(std::make_unique<Storage>()) {}
BuiltBundle::BuiltBundle(std::unique_ptr<Storage> storage) : storage_(std::move(storage)) {}
BuiltBundle::~BuiltBundle() = default;
BuiltBundle::BuiltBundle(BuiltBundle&&) noexcept = default;
BuiltBundle& BuiltBundle::operator=(BuiltBundle&&) noexcept = default;

// The page-hash table shares the asset table's hash key and has no pairs or entries; a moved-from
// object, whose storage_ is null, gives a default AssetBundle.
context::AssetBundle BuiltBundle::bundle() const {
  if (!storage_) return {};
  const Storage& s = *storage_;
  return context::AssetBundle(context::AssetTable{s.hashKey, s.displacements, s.entries}, s.scriptHashes,
                              context::PageHashTable{s.hashKey, {}, {}});
}

// After a move storage_ is null, so these three report 0 rather than dereferencing it.
std::size_t BuiltBundle::size() const { return storage_ ? storage_->entries.size() : 0; }
std::uint64_t BuiltBundle::plain_bytes() const { return storage_ ? storage_->plainBytes : 0; }
std::uint64_t BuiltBundle::compressed_bytes() const { return storage_ ? storage_->compressedBytes : 0; }

namespace {

// Picks the encoder's mode hint from the key's ending: "/app.js" gives TEXT, "/fonts/a.ttf" gives
// FONT, and "/logo.png" falls through to GENERIC.
BrotliEncoderMode mode_for(std::string_view key) {
  for (const auto ending : {".js", ".mjs", ".css", ".html", ".json", ".svg", ".xml", ".txt", ".webmanifest", ".map"}) {
    if (key.ends_with(ending)) return BROTLI_MODE_TEXT;
  }
  for (const auto ending : {".ttf", ".otf", ".eot"}) {
    if (key.ends_with(ending)) return BROTLI_MODE_FONT;
  }
  return BROTLI_MODE_GENERIC;
}

// Compresses into a buffer sized for the worst case; BrotliEncoderCompress takes size as the
// buffer's room and sets it to the stream's length, which the buffer is then cut to.
Result<std::vector<std::uint8_t>> compress(std::span<const std::uint8_t> in, const BundleOptions& options,
                                           BrotliEncoderMode mode) {
  std::size_t size = BrotliEncoderMaxCompressedSize(in.size());
  // The bound is 0 when the input is too large for it to compute; then a rough one is used, e.g.
  // 4000 bytes give 4000 + 1000 + 1024 = 6024.
  if (size == 0) size = in.size() + (in.size() >> 2) + 1024;
  std::vector<std::uint8_t> out(size);
  if (!BrotliEncoderCompress(options.quality, options.windowBits, mode, in.size(), in.data(), &size, out.data()))
    return Error{"brotli compression failed"};
  out.resize(size);
  out.shrink_to_fit();
  return out;
}

// Hashes the plain file bytes, not the compressed stream, and quotes the result in the form of a
// Content-Security-Policy hash source. ENCODED_LEN counts the terminating zero that bin2base64
// writes, which is where std::string(b64) stops.
std::string script_hash_text(std::span<const std::uint8_t> bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, bytes.data(), bytes.size());
  char b64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(b64, sizeof b64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return "'sha256-" + std::string(b64) + "'";
}

}  // namespace

Result<BuiltBundle> build_bundle(std::vector<BundleFile> files, const BundleOptions& options) {
  // sodium_init gives 0 on the first call and 1 when already set up, so only a negative result is
  // a failure and repeated builds are fine.
  if (sodium_init() < 0) return Error{"libsodium could not be initialised"};
  if (options.quality < BROTLI_MIN_QUALITY || options.quality > BROTLI_MAX_QUALITY)
    return Error{"brotli quality out of range"};
  if (options.windowBits < BROTLI_MIN_WINDOW_BITS || options.windowBits > BROTLI_MAX_WINDOW_BITS)
    return Error{"brotli window out of range"};
  // Sorting makes equal keys adjacent for the check below and fixes key order (the index order of
  // slotOfKey and of the script hashes) whatever order the files came in.
  std::sort(files.begin(), files.end(), [](const BundleFile& a, const BundleFile& b) { return a.key < b.key; });
  for (std::size_t i = 1; i < files.size(); ++i) {
    if (files[i].key == files[i - 1].key) return Error{"two files with the key " + files[i].key};
  }

  // Compress every file, on several threads.
  const std::size_t n = files.size();
  // One element per file, so each thread writes only the indices it drew and no lock is needed.
  std::vector<std::vector<std::uint8_t>> streams(n);
  std::vector<std::string> failures(n);
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    // The atomic counter hands each index to exactly one worker; a worker stops on drawing an
    // index of n or more.
    for (std::size_t i = next++; i < n; i = next++) {
      auto stream = compress(files[i].bytes, options, mode_for(files[i].key));
      if (stream) {
        streams[i] = std::move(stream.value());
      } else {
        failures[i] = files[i].key + ": " + stream.error();
      }
    }
  };
  // hardware_concurrency may report 0, hence the floor of 1; the count is then capped at the file
  // count, e.g. 8 cores and 3 files give 3 threads, the calling thread plus 2 started here.
  unsigned threads = options.threads ? options.threads : std::max(1u, std::thread::hardware_concurrency());
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(n, 1)));
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (auto& t : pool) t.join();
  // Reports the failure of the first file in key order, not the first to happen.
  for (const auto& f : failures) {
    if (!f.empty()) return Error{f};
  }

  // These views point into files, which lives until the function returns.
  std::vector<std::string_view> keys;
  keys.reserve(n);
  for (const auto& f : files) keys.push_back(f.key);
  PerfectHash hash;
  // build_perfect_hash throws when no hash key works; that becomes this function's Error.
  try {
    hash = build_perfect_hash(keys);
  } catch (const std::exception& e) {
    return Error{e.what()};
  }

  auto storage = std::make_unique<BuiltBundle::Storage>();
  storage->hashKey = hash.hashKey;
  storage->displacements = std::move(hash.displacements);
  storage->keys.resize(n);
  storage->data.resize(n);
  // i is the sorted file index and slot its place in the table, e.g. file 0 with slot 3 fills
  // keys[3] and data[3]; hash texts are appended in key order, not slot order.
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t slot = hash.slotOfKey[i];
    storage->plainBytes += files[i].bytes.size();
    storage->compressedBytes += streams[i].size();
    storage->keys[slot] = files[i].key;
    storage->data[slot] = std::move(streams[i]);
    if (std::string_view(files[i].key).ends_with(".js")) storage->hashTexts.push_back(script_hash_text(files[i].bytes));  // key order
  }
  // Built only after keys and data hold their final elements, so each entry views the element in
  // its own slot.
  storage->entries.reserve(n);
  for (std::size_t slot = 0; slot < n; ++slot) {
    storage->entries.push_back(context::AssetEntry{storage->keys[slot], storage->data[slot]});
  }
  storage->scriptHashes.reserve(storage->hashTexts.size());
  for (const auto& text : storage->hashTexts) {
    storage->scriptHashes.push_back(context::ScriptHash{context::ScriptHashKind::Script, text});
  }
  return BuiltBundle(std::move(storage));
}

// Uses the error_code overloads so that filesystem problems come back as an Error. A file
// "web/css/a.css" under folder "web" gets the key "/css/a.css"; is_regular_file follows links, so
// linked files are bundled and folders and other entries are skipped.
Result<BuiltBundle> try_build_bundle_from_folder(const std::filesystem::path& folder, const BundleOptions& options) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return Error{"not a folder: " + folder.string()};
  std::vector<BundleFile> files;
  fs::recursive_directory_iterator it(folder, fs::directory_options::follow_directory_symlink, ec);
  if (ec) return Error{"cannot read the folder " + folder.string() + ": " + ec.message()};
  for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return Error{"cannot read the folder " + folder.string() + ": " + ec.message()};
    if (!it->is_regular_file(ec)) continue;
    const fs::path relative = it->path().lexically_relative(folder);
    BundleFile file;
    file.key = "/" + relative.generic_string();
    if (!read_whole_file(it->path(), file.bytes)) return Error{"cannot read " + it->path().string()};
    files.push_back(std::move(file));
  }
  return build_bundle(std::move(files), options);
}

// The same as the function above, with its Error thrown as std::runtime_error.
BuiltBundle build_bundle_from_folder(const std::filesystem::path& folder, const BundleOptions& options) {
  auto built = try_build_bundle_from_folder(folder, options);
  if (!built) throw std::runtime_error(built.error());
  return std::move(built.value());
}

}  // namespace appshell::tools
