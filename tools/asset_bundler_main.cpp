// Build tool: makes the asset bundle of the frontend folder and writes it as a
// generated C++ source that defines appshell::context::compiled_asset_bundle().
//
//   asset_bundler FOLDER OUT.cpp [--quality N]
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "bundle_builder.h"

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
    options.quality = std::atoi(argv[4]);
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
  std::filesystem::create_directories(out.parent_path());
  const std::filesystem::path tmp = out.string() + ".tmp";
  {
    std::ofstream file(tmp, std::ios::binary | std::ios::trunc);
    file << source;
    if (!file) {
      std::cerr << "asset_bundler: cannot write " << tmp << "\n";
      return 1;
    }
  }
  std::filesystem::rename(tmp, out);
  std::cout << "asset_bundler: " << comment << "\n";
  return 0;
}
