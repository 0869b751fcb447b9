// The asset bundle's lookups and serving against a bare Brotli decode of the
// same stream, and build_context against the bundle's size.
//
// The fixture is made at run time: a temporary folder with 730 small files
// and one ~1.5 MB compressible asset, bundled with asset_bundler_lib.
#include <benchmark/benchmark.h>
#include <brotli/decode.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "context/application_context.h"
#include "context/asset_bundle_index.h"
#include "context/serve_app_request.h"
#include "tools/bundle_builder.h"

#include "bench/allocation_count.h"

namespace {
std::atomic<std::size_t>& gAllocations = appshell::bench::allocations;
}

namespace {

namespace fs = std::filesystem;
using appshell::context::AssetBundle;

constexpr const char* kLargeKey = "/assets/large-Qx7Lm2Pa.bin";
constexpr std::size_t kLargeSize = 1'567'210;  // the largest entry of the full build

// Random-ish but compressible: words drawn from a small vocabulary with runs
// of noise, so that Brotli reaches about 3:1 like a mix of text and media.
std::string compressible_bytes(std::size_t size) {
  static const char* const kWords[] = {"velmoor ", "varuri ", "tomeboard ", "seat ", "token ", "night ", "vote ",
                                       "clock ",   "{\"id\":", "\"name\":", "function ", "return ", "=>", ";\n"};
  std::string out;
  out.reserve(size);
  std::uint64_t x = 0x9E3779B97F4A7C15ull;
  while (out.size() < size) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    if ((x & 7) == 0) {
      for (int i = 0; i < 6; ++i) out += static_cast<char>((x >> (8 * i)) & 0xFF);
    } else {
      out += kWords[(x >> 8) % (sizeof kWords / sizeof *kWords)];
    }
  }
  out.resize(size);
  return out;
}

struct Fixture {
  fs::path folder;
  appshell::tools::BuiltBundle built;
  AssetBundle bundle;
  std::vector<std::uint8_t> largeStream;

  Fixture() {
    folder = fs::temp_directory_path() / ("appshell-asset-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder / "assets");
    fs::create_directories(folder / "static");
    auto write = [&](const fs::path& rel, const std::string& content) {
      std::ofstream(folder / rel, std::ios::binary) << content;
    };
    write("index.html", "<!DOCTYPE html>\n<html><head><title>Velmoor Varuri</title></head><body></body></html>\n");
    write(fs::path(kLargeKey).relative_path(), compressible_bytes(kLargeSize));
    for (int i = 0; i < 729; ++i) {
      write("assets/chunk-" + std::to_string(i) + "-a1b2c3d4.js", "export const n" + std::to_string(i) + " = " +
                                                                       std::to_string(i * 7) + ";\n");
    }
    built = appshell::tools::build_bundle_from_folder(folder);
    bundle = built.bundle();
    const auto* entry = appshell::context::find_asset_entry(bundle.table(), kLargeKey);
    largeStream.assign(entry->data.begin(), entry->data.end());
    fs::remove_all(folder);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_GetAssetMiss(benchmark::State& state) {
  const AssetBundle& bundle = fixture().bundle;
  const std::string miss = "/assets/missing-Zz9Yy8Xx.js";
  const std::size_t before = gAllocations.load();
  for (auto _ : state) {
    auto asset = bundle.get_asset(miss);
    benchmark::DoNotOptimize(asset);
  }
  state.counters["allocs/iter"] =
      benchmark::Counter(static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations()));
  state.counters["entries"] = static_cast<double>(bundle.iterate_assets().size());
}
BENCHMARK(BM_GetAssetMiss);

void BM_GetAssetMissSameLengthKey(benchmark::State& state) {
  // A key of the same length as a stored one that differs in its last byte.
  const AssetBundle& bundle = fixture().bundle;
  const std::string miss = "/assets/chunk-17-a1b2c3d5.js";
  for (auto _ : state) {
    auto asset = bundle.get_asset(miss);
    benchmark::DoNotOptimize(asset);
  }
}
BENCHMARK(BM_GetAssetMissSameLengthKey);

void BM_GetAssetHitSmall(benchmark::State& state) {
  const AssetBundle& bundle = fixture().bundle;
  for (auto _ : state) {
    auto asset = bundle.get_asset("/index.html");
    benchmark::DoNotOptimize(asset);
  }
}
BENCHMARK(BM_GetAssetHitSmall);

void BM_GetAssetHitLarge(benchmark::State& state) {
  const AssetBundle& bundle = fixture().bundle;
  for (auto _ : state) {
    auto asset = bundle.get_asset(kLargeKey);
    benchmark::DoNotOptimize(asset);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kLargeSize));
}
BENCHMARK(BM_GetAssetHitLarge)->Unit(benchmark::kMicrosecond);

void BM_ServeAppRequestLarge(benchmark::State& state) {
  const AssetBundle& bundle = fixture().bundle;
  const std::string url = std::string("appshell://localhost") + kLargeKey;
  for (auto _ : state) {
    auto response = appshell::context::serve_app_request(bundle, url, appshell::context::kAppOrigin);
    benchmark::DoNotOptimize(response);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kLargeSize));
}
BENCHMARK(BM_ServeAppRequestLarge)->Unit(benchmark::kMicrosecond);

// The bare decode: BrotliDecoderDecompress of the same stream into a buffer of
// the exact size, allocated (uninitialised) for each call as an answer needs.
void BM_BareBrotliDecodeLarge(benchmark::State& state) {
  const auto& stream = fixture().largeStream;
  for (auto _ : state) {
    std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[kLargeSize]);
    std::size_t size = kLargeSize;
    const auto result = BrotliDecoderDecompress(stream.size(), stream.data(), &size, out.get());
    if (result != BROTLI_DECODER_RESULT_SUCCESS || size != kLargeSize) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(out.get());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kLargeSize));
  state.counters["stream_bytes"] = static_cast<double>(stream.size());
}
BENCHMARK(BM_BareBrotliDecodeLarge)->Unit(benchmark::kMicrosecond);

// The same into one buffer reused by every call (no allocation at all).
void BM_BareBrotliDecodeLargeReusedBuffer(benchmark::State& state) {
  const auto& stream = fixture().largeStream;
  std::vector<std::uint8_t> out(kLargeSize);
  for (auto _ : state) {
    std::size_t size = out.size();
    const auto result = BrotliDecoderDecompress(stream.size(), stream.data(), &size, out.data());
    if (result != BROTLI_DECODER_RESULT_SUCCESS) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kLargeSize));
}
BENCHMARK(BM_BareBrotliDecodeLargeReusedBuffer)->Unit(benchmark::kMicrosecond);

// Serving and the bare decode in turn within each iteration, so that a busy
// machine slows both alike; "ratio" is serving time over bare-decode time.
void BM_ServeOverBareDecodeRatio(benchmark::State& state) {
  const AssetBundle& bundle = fixture().bundle;
  const auto& stream = fixture().largeStream;
  const std::string url = std::string("appshell://localhost") + kLargeKey;
  using Clock = std::chrono::steady_clock;
  Clock::duration serve{};
  Clock::duration bare{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    {
      auto response = appshell::context::serve_app_request(bundle, url, appshell::context::kAppOrigin);
      benchmark::DoNotOptimize(response);
    }
    const auto t1 = Clock::now();
    {
      std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[kLargeSize]);
      std::size_t size = kLargeSize;
      benchmark::DoNotOptimize(BrotliDecoderDecompress(stream.size(), stream.data(), &size, out.get()));
      benchmark::DoNotOptimize(out.get());
    }
    const auto t2 = Clock::now();
    serve += t1 - t0;
    bare += t2 - t1;
  }
  state.counters["ratio"] = std::chrono::duration<double>(serve).count() / std::chrono::duration<double>(bare).count();
  state.counters["serve_us"] = std::chrono::duration<double, std::micro>(serve).count() / state.iterations();
  state.counters["bare_us"] = std::chrono::duration<double, std::micro>(bare).count() / state.iterations();
}
BENCHMARK(BM_ServeOverBareDecodeRatio)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// build_context does no work that grows with the bundle: the same time for an
// empty bundle and for the 731-entry fixture.
void BM_BuildContext(benchmark::State& state) {
  const AssetBundle bundle = state.range(0) ? fixture().bundle : AssetBundle{};
  for (auto _ : state) {
    auto context = appshell::context::build_context(bundle);
    benchmark::DoNotOptimize(context);
  }
  state.counters["entries"] = static_cast<double>(bundle.iterate_assets().size());
}
BENCHMARK(BM_BuildContext)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The parts of build_context, to show where its time goes.
void BM_BuildContextPart_ShellConfig(benchmark::State& state) {
  for (auto _ : state) {
    auto config = appshell::context::app_shell_config();
    benchmark::DoNotOptimize(config);
  }
}
BENCHMARK(BM_BuildContextPart_ShellConfig)->Unit(benchmark::kMicrosecond);

void BM_BuildContextPart_PermissionTable(benchmark::State& state) {
  for (auto _ : state) {
    auto table = appshell::context::build_permission_table();
    benchmark::DoNotOptimize(table);
  }
}
BENCHMARK(BM_BuildContextPart_PermissionTable)->Unit(benchmark::kMicrosecond);

}  // namespace
