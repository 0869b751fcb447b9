#include "context/asset_bundle.h"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

#include "context/asset_bundle_index.h"

namespace appshell::context {
namespace {

struct DecoderDeleter {
  void operator()(BrotliDecoderState* s) const { BrotliDecoderDestroyInstance(s); }
};

// Decodes one complete Brotli stream into a new buffer whose capacity starts at
// the stored length and grows geometrically (the vector's own growth) as the
// output arrives.
// The decoder's output is taken from its own ring buffer (BrotliDecoderTakeOutput)
// and copied once into the buffer, so no byte is zero-filled or written twice
// except by a growth. A decoding error, a truncated stream or bytes after the
// end of the stream give none.
std::optional<std::vector<std::uint8_t>> decompress_stream(std::span<const std::uint8_t> data) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::nullopt;
  std::vector<std::uint8_t> out;
  out.reserve(data.size());
  std::size_t availableIn = data.size();
  const std::uint8_t* nextIn = data.data();
  while (true) {
    std::size_t availableOut = 0;
    const BrotliDecoderResult result =
        BrotliDecoderDecompressStream(decoder.get(), &availableIn, &nextIn, &availableOut, nullptr, nullptr);
    while (BrotliDecoderHasMoreOutput(decoder.get())) {
      std::size_t size = 0;  // as much as there is
      const std::uint8_t* chunk = BrotliDecoderTakeOutput(decoder.get(), &size);
      out.insert(out.end(), chunk, chunk + size);
    }
    if (result == BROTLI_DECODER_RESULT_SUCCESS) {
      if (availableIn != 0) return std::nullopt;  // more than one stream
      return out;
    }
    if (result != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) return std::nullopt;  // an error, or truncated
  }
}

}  // namespace

std::optional<std::vector<std::uint8_t>> AssetBundle::get_asset(std::string_view key) const {
  const AssetEntry* entry = find_asset_entry(table_, key);
  if (entry == nullptr) return std::nullopt;
  return decompress_stream(entry->data);
}

std::vector<ScriptHash> AssetBundle::page_script_hashes(std::string_view pageKey) const {
  std::vector<ScriptHash> hashes(scriptHashes_.begin(), scriptHashes_.end());
  if (const PageHashEntry* page = find_page_hash_entry(pageHashes_, pageKey)) {
    hashes.insert(hashes.end(), page->hashes.begin(), page->hashes.end());
  }
  return hashes;
}

}  // namespace appshell::context
