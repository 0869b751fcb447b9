#pragma once
// The gzip stream of an update archive inflated on a thread of its own while the
// tar entries are written, so that the two halves of the work overlap as they do
// when tar reads through a gzip process.
#include <archive.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <string>
#include <thread>

namespace appshell::shell {

class UpdateInflater {
 public:
  // Starts inflating `gzip`, which must outlive the inflater; at most a few
  // blocks are held ahead of the reader.
  explicit UpdateInflater(std::span<const std::uint8_t> gzip);
  ~UpdateInflater();
  UpdateInflater(const UpdateInflater&) = delete;
  UpdateInflater& operator=(const UpdateInflater&) = delete;

  // Whether the thread runs; without one the caller reads the stream itself.
  bool started() const { return thread_.joinable(); }

  // Opens `tar_reader` on the inflated bytes; a stream that is not gzip or that
  // breaks off fails the reader's next read with the inflater's text.
  int open(archive* tar_reader);

 private:
  void run();
  void finish(std::string error);
  static la_ssize_t read(archive* reader, void* self, const void** buffer);

  std::span<const std::uint8_t> gzip_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> blocks_;
  bool finished_ = false;
  bool stopping_ = false;
  std::string error_;
  std::string current_;  // the block the reader is given now
  std::thread thread_;
};

}  // namespace appshell::shell
