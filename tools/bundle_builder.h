#pragma once
// The asset bundler's table building (library asset_bundler_lib): makes the
// tables of a context::AssetBundle from a folder of files at run time. The
// build's asset_bundler program writes the same tables as a generated C++
// source (compiled_asset_bundle()); tests and harnesses build bundles from any
// folder with build_bundle_from_folder.
//
// Per file: key "/" + its path relative to the folder ("/" between folders),
// data one complete Brotli stream (quality 11, 22-bit window by default); per
// ".js" file a script hash "'sha256-" + base64(SHA-256 of the file) + "'", in
// key order. Entries sit in the slots of a perfect hash with displacements
// (context/asset_bundle_index.h). The page-hash table is empty, with the asset
// table's hash key.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "context/asset_bundle.h"
#include "base/result.h"

namespace appshell::tools {

struct BundleOptions {
  int quality = 11;       // Brotli quality, 0 to 11
  int windowBits = 22;    // Brotli window, 10 to 24
  unsigned threads = 0;   // compression threads; 0: one per core
};

// A file to put in a bundle: its key and its plain bytes.
struct BundleFile {
  std::string key;
  std::vector<std::uint8_t> bytes;
};

// The tables of one bundle and the storage they refer to. Movable, not
// copyable; the views that bundle() hands out stay valid while it lives,
// also across moves.
class BuiltBundle {
 public:
  BuiltBundle();
  ~BuiltBundle();
  BuiltBundle(BuiltBundle&&) noexcept;
  BuiltBundle& operator=(BuiltBundle&&) noexcept;
  BuiltBundle(const BuiltBundle&) = delete;
  BuiltBundle& operator=(const BuiltBundle&) = delete;

  // A view of the tables; valid while this object lives.
  context::AssetBundle bundle() const;

  std::size_t size() const;                  // number of entries
  std::uint64_t plain_bytes() const;         // total size of the files
  std::uint64_t compressed_bytes() const;    // total size of the streams

  struct Storage;

 private:
  explicit BuiltBundle(std::unique_ptr<Storage> storage);
  std::unique_ptr<Storage> storage_;
  friend Result<BuiltBundle> build_bundle(std::vector<BundleFile> files, const BundleOptions& options);
};

// Builds the tables from files given in memory. Fails on a duplicate key or a
// compression failure.
Result<BuiltBundle> build_bundle(std::vector<BundleFile> files, const BundleOptions& options = {});

// Every regular file under `folder` (following links), read and bundled.
Result<BuiltBundle> try_build_bundle_from_folder(const std::filesystem::path& folder,
                                                 const BundleOptions& options = {});

// The same; a failure (no such folder, an unreadable file) throws std::runtime_error.
BuiltBundle build_bundle_from_folder(const std::filesystem::path& folder, const BundleOptions& options = {});

// The generated C++ source that defines appshell::context::compiled_asset_bundle()
// with these tables as constant data.
std::string generate_bundle_source(const context::AssetBundle& bundle, std::string_view comment = {});

}  // namespace appshell::tools
