// Build tool: makes the asset bundle of the frontend folder and writes it as a
// generated C++ source that defines appshell::context::compiled_asset_bundle().
//
//   asset_bundler FOLDER OUT.cpp [--quality N]
#include <charconv>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "bundle_builder.h"
#include "file_io.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) {
    std::cerr << "usage: asset_bundler FOLDER OUT.cpp [--quality N]\n";
    return 2;
  }
  appshell::tools::BundleOptions options;
  if (argc == 5) {
    if (std::string(argv[3]) != "--quality") {
      std::cerr << "asset_bundler: unknown option " << argv[3] << "\n";
      return 2;
    }
    // A whole number and nothing else; the compressor's range is 0 to 11.
    const std::string_view text = argv[4];
    int quality = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), quality);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || quality < 0 || quality > 11) {
      std::cerr << "asset_bundler: --quality needs a whole number from 0 to 11, not \"" << text << "\"\n";
      return 2;
    }
    options.quality = quality;
  }
  const std::filesystem::path folder = argv[1];
  const std::filesystem::path out = argv[2];
  auto built = appshell::tools::try_build_bundle_from_folder(folder, options);
  if (!built) {
    std::cerr << "asset_bundler: " << built.error() << "\n";
    return 1;
  }
  const std::string comment = std::to_string(built->size()) + " files, " + std::to_string(built->plain_bytes()) +
                              " bytes stored as " + std::to_string(built->compressed_bytes()) + " bytes.";
  const std::string source = appshell::tools::generate_bundle_source(built->bundle(), comment);
  if (const std::string failure = appshell::tools::write_generated_file(out, source); !failure.empty()) {
    std::cerr << "asset_bundler: " << failure << "\n";
    return 1;
  }
  std::cout << "asset_bundler: " << comment << "\n";
  return 0;
}
