// Feeds arbitrary bytes to the media index reader, with and without a total size. It never reads
// past the bytes (ASan watches), and an index it gives is in ascending byte order with touching
// entries; a shorter prefix of the same bytes never gives a different index.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "nuvex-video/index/media_index.hpp"

namespace {

bool same_time(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

void check(const nuvex::video::index::MediaIndexRead& read) {
  const auto* index = std::get_if<nuvex::video::index::MediaIndex>(&read);
  if (index == nullptr) return;
  if (index->entries.empty()) std::abort();
  for (std::size_t i = 0; i < index->entries.size(); ++i) {
    const auto& entry = index->entries[i];
    if (entry.end_offset < entry.start_offset) std::abort();
    if (i + 1 < index->entries.size()) {
      const auto& next = index->entries[i + 1];
      if (next.start_offset != entry.end_offset || !same_time(next.start_time, entry.end_time)) std::abort();
    }
  }
}

// Equal indexes; a NaN time (a broken Duration) equals a NaN.
bool same(const nuvex::video::index::MediaIndex& a, const nuvex::video::index::MediaIndex& b) {
  if (a.init != b.init || a.entries.size() != b.entries.size()) return false;
  for (std::size_t i = 0; i < a.entries.size(); ++i) {
    const auto& x = a.entries[i];
    const auto& y = b.entries[i];
    if (x.start_offset != y.start_offset || x.end_offset != y.end_offset || !same_time(x.start_time, y.start_time) ||
        !same_time(x.end_time, y.end_time)) {
      return false;
    }
  }
  return true;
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
    const auto* index = std::get_if<MediaIndex>(&shorter);
    if (index != nullptr && !same(*index, std::get<MediaIndex>(whole))) std::abort();
  }
  return 0;
}
