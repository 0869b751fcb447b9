// Unpacking a 10,000-file update archive from memory, beside the real tar unpacking
// the same archive from its file (target: ratio of the medians <= 1.25). Each
// iteration runs both, alternately first, into fresh folders on the same file
// system; removing the folders is not timed.
#include <benchmark/benchmark.h>

#include <archive.h>
#include <archive_entry.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/system/spawn.h"
#include "shell/modules/update_archive.h"

namespace {

namespace fs = std::filesystem;
using appshell::Result;

// With i % 100 choosing the folder, each of the 100 folders gets 100 files.
constexpr int kFiles = 10'000;

// A gzip-compressed tar of one bundle folder with kFiles files of 1 to 4 KiB in 100 folders.
std::string make_archive() {
  // The write callback appends the compressed output here, so the whole archive is built in
  // memory.
  std::string bytes;
  archive* writer = archive_write_new();
  archive_write_add_filter_gzip(writer);
  archive_write_set_format_gnutar(writer);
  // The open and close callbacks are null; returning `size` tells libarchive that every byte was
  // taken.
  archive_write_open(
      writer, &bytes, nullptr,
      [](archive*, void* out, const void* data, size_t size) -> la_ssize_t {
        static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
        return static_cast<la_ssize_t>(size);
      },
      nullptr);
  archive_entry* entry = archive_entry_new();
  // One entry is reused for every member, and clear drops the previous member's fields;
  // directories have size 0, so no data is written for them.
  auto add = [&](const std::string& name, mode_t type, const std::string& data) {
    archive_entry_clear(entry);
    archive_entry_set_pathname(entry, name.c_str());
    archive_entry_set_filetype(entry, type);
    archive_entry_set_perm(entry, type == AE_IFDIR ? 0755 : 0644);
    archive_entry_set_size(entry, static_cast<la_int64_t>(data.size()));
    archive_write_header(writer, entry);
    if (!data.empty()) archive_write_data(writer, data.data(), data.size());
  };
  // Every path starts with this single top folder, which tar's --strip-components=1 removes below.
  add("Velmoor.app/", AE_IFDIR, "");
  for (int folder = 0; folder < 100; ++folder) add("Velmoor.app/Contents/" + std::to_string(folder) + "/", AE_IFDIR, "");
  // A fixed seed makes the archive the same in every run.
  std::uint32_t seed = 1;
  for (int i = 0; i < kFiles; ++i) {
    std::string data;
    // Gives 1024 to 4095 bytes, and lines are added until the length is reached, so a file can run
    // over by part of a line; the first file, with seed 1, aims at 1025.
    const int length = 1024 + static_cast<int>(seed % 3072);
    while (static_cast<int>(data.size()) < length) {
      // A linear congruential step; seed >> 20 keeps the top 12 bits of the 32-bit value.
      seed = seed * 1664525u + 1013904223u;
      data += "line " + std::to_string(seed >> 20) + " of file " + std::to_string(i) + "\n";
    }
    add("Velmoor.app/Contents/" + std::to_string(i % 100) + "/file-" + std::to_string(i) + ".txt", AE_IFREG, data);
  }
  archive_entry_free(entry);
  archive_write_close(writer);
  archive_write_free(writer);
  return bytes;
}

double milliseconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// For an even count this takes the upper middle value; with the 15 iterations below, it takes
// index 7.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void BM_ExtractTenThousandFiles(benchmark::State& state) {
  // The pid in the name keeps concurrent runs from sharing a folder.
  const fs::path folder = fs::temp_directory_path() / ("update_archive_bench." + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string bytes = make_archive();
  const fs::path file = folder / "update.tar.gz";
  // tar reads the archive from this file, while extract_update_archive reads the same bytes
  // through the span.
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  const std::span<const std::uint8_t> archive(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());

  // Both sides start the clock before creating their target folder, so each pays for creating it.
  auto ours = [&](const fs::path& into) {
    const auto start = std::chrono::steady_clock::now();
    fs::create_directory(into);
    const Result<void> done = appshell::shell::extract_update_archive(archive, into);
    // SkipWithError does not leave the lambda, so the time is still returned.
    if (!done) state.SkipWithError(done.error().c_str());
    return milliseconds_since(start);
  };
  auto theirs = [&](const fs::path& into) {
    const auto start = std::chrono::steady_clock::now();
    fs::create_directory(into);
    const auto pid = appshell::spawn_program(
        "tar", {"tar", "xzf", file.string(), "-C", into.string(), "--strip-components=1"}, appshell::SearchPath::Yes);
    // A failed spawn becomes a failed Result<int>, so one test covers both a spawn failure and a
    // nonzero exit.
    const auto status = pid ? appshell::wait_for_exit(*pid) : Result<int>(appshell::Error{pid.error()});
    if (!status || *status != 0) state.SkipWithError("tar failed");
    return milliseconds_since(start);
  };

  std::vector<double> ours_ms;
  std::vector<double> tar_ms;
  int round = 0;
  for (auto _ : state) {
    const fs::path a = folder / "ours";
    const fs::path b = folder / "tar";
    // round starts at 1, so odd rounds run tar first and even rounds run ours first, and neither
    // side is always first.
    if (++round % 2 == 0) {
      ours_ms.push_back(ours(a));
      tar_ms.push_back(theirs(b));
    } else {
      tar_ms.push_back(theirs(b));
      ours_ms.push_back(ours(a));
    }
    // With manual time, the reported time per iteration is only the in-memory unpacking, in
    // seconds; tar's times appear only in the counters.
    state.SetIterationTime(ours_ms.back() / 1000.0);
    state.PauseTiming();
    fs::remove_all(a);
    fs::remove_all(b);
    ::sync();  // the next round does not pay for this one's writeback
    state.ResumeTiming();
  }
  // Medians over every round; a median_ratio above 1 means the in-memory unpacking was slower than
  // tar.
  state.counters["ours_ms"] = median(ours_ms);
  state.counters["tar_ms"] = median(tar_ms);
  state.counters["median_ratio"] = median(ours_ms) / median(tar_ms);
  state.counters["archive_bytes"] = static_cast<double>(bytes.size());
  // Also removes the archive file written at the start.
  fs::remove_all(folder);
}

}  // namespace

BENCHMARK(BM_ExtractTenThousandFiles)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
