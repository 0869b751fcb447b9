/*
 * Inflates a gzip buffer on a thread of its own and feeds the inflated bytes to a second
 * libarchive reader through a bounded queue. run produces blocks under mutex_ and waits while
 * kBlocksAhead blocks are queued. read, the reader's callback, takes one block at a time and waits
 * while the queue is empty. finish marks the end with an empty text or an error. The destructor
 * sets stopping_ and joins, so the thread never outlives the object.
 */
#include "shell/modules/update_inflater.h"

#include <cerrno>
#include <memory>
#include <system_error>

namespace appshell::shell {
namespace {

// Bounds the blocks held ahead of the reader, and so the memory used when writing is slower than
// inflating.
constexpr std::size_t kBlocksAhead = 16;

}  // namespace

UpdateInflater::UpdateInflater(std::span<const std::uint8_t> gzip) : gzip_(gzip) {
  try {
    // The thread starts in the body, after every member is built, because run uses all of them. If
    // thread creation throws, thread_ stays unjoinable and started() reports false.
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    // No thread: the caller inflates in line.
  }
}

UpdateInflater::~UpdateInflater() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock so that run, waiting for room in a full queue, sees it on waking and
    // returns without queuing more.
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void UpdateInflater::finish(std::string error) {
  std::lock_guard lock(mutex_);
  finished_ = true;
  // An empty text means a clean end; read tells the two cases apart only by this.
  error_ = std::move(error);
  changed_.notify_all();
}

void UpdateInflater::run() {
  std::unique_ptr<archive, decltype(&archive_read_free)> raw(archive_read_new(), archive_read_free);
  if (!raw) return finish("Out of memory for the update archive");
  archive_read_support_filter_gzip(raw.get());
  // With the raw format, the whole inflated stream is one entry that is read as data blocks.
  archive_read_support_format_raw(raw.get());
  archive_entry* entry = nullptr;
  if (archive_read_open_memory(raw.get(), gzip_.data(), gzip_.size()) != ARCHIVE_OK ||
      archive_read_next_header(raw.get(), &entry) != ARCHIVE_OK) {
    const char* text = archive_error_string(raw.get());
    return finish(text ? text : "Unrecognized archive format");
  }
  // The raw format accepts any bytes, so without this check an uncompressed stream would pass
  // through as it is.
  if (archive_filter_code(raw.get(), 0) != ARCHIVE_FILTER_GZIP) return finish("The update archive is not gzip-compressed");
  for (;;) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    const int status = archive_read_data_block(raw.get(), &block, &size, &offset);
    if (status == ARCHIVE_EOF) return finish("");
    // Warnings are let through; only failed and fatal statuses end the stream.
    if (status < ARCHIVE_WARN) {
      const char* text = archive_error_string(raw.get());
      return finish(text ? text : "The update archive breaks off");
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stopping_ || blocks_.size() < kBlocksAhead; });
    if (stopping_) return;
    // The block is copied because libarchive's pointer stays valid only until its next read call.
    blocks_.emplace_back(static_cast<const char*>(block), size);
    changed_.notify_all();
  }
}

la_ssize_t UpdateInflater::read(archive* reader, void* self, const void** buffer) {
  auto* inflater = static_cast<UpdateInflater*>(self);
  std::unique_lock lock(inflater->mutex_);
  inflater->changed_.wait(lock, [&] { return !inflater->blocks_.empty() || inflater->finished_; });
  // The queue is drained before an error is reported, so the reader gets every block that was
  // inflated before the stream broke off.
  if (inflater->blocks_.empty()) {
    if (inflater->error_.empty()) return 0;
    archive_set_error(reader, EIO, "%s", inflater->error_.c_str());
    return -1;
  }
  // Kept in current_ because the buffer handed back must stay valid until the reader calls again.
  inflater->current_ = std::move(inflater->blocks_.front());
  inflater->blocks_.pop_front();
  inflater->changed_.notify_all();
  *buffer = inflater->current_.data();
  return static_cast<la_ssize_t>(inflater->current_.size());
}

// There are no open or close callbacks, so this object must stay alive for as long as tar_reader
// reads.
int UpdateInflater::open(archive* tar_reader) { return archive_read_open(tar_reader, this, nullptr, read, nullptr); }

}  // namespace appshell::shell
