// Feeds arbitrary bytes to the media index reader, with and without a total size. It never reads
// past the bytes (ASan watches), and an index it gives is in ascending byte order with touching
// entries; a shorter prefix of the same bytes never gives a different index.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "nuvex-video/index/media_index.hpp"

namespace {

void check(const nuvex::video::index::MediaIndexRead& read) {
  const auto* index = std::get_if<nuvex::video::index::MediaIndex>(&read);
  if (index == nullptr) return;
  if (index->entries.empty()) std::abort();
  for (std::size_t i = 0; i < index->entries.size(); ++i) {
    const auto& entry = index->entries[i];
    if (entry.end_offset < entry.start_offset) std::abort();
    if (i + 1 < index->entries.size()) {
      const auto& next = index->entries[i + 1];
      if (next.start_offset != entry.end_offset || next.start_time != entry.end_time) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nuvex::video::index;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const MediaIndexRead whole = read_media_index(bytes);
  check(whole);
  check(read_media_index(bytes, size + 1000));
  if (std::holds_alternative<MediaIndex>(whole) && size > 0) {
    const MediaIndexRead shorter = read_media_index(bytes.substr(0, size - 1));
    if (std::holds_alternative<MediaIndex>(shorter) && !(shorter == whole)) std::abort();
  }
  return 0;
}
