/*
 * Walks the segments at the head of a JPEG until it meets an Exif block, then looks up the
 * orientation tag in that block's first TIFF directory. Lengths and offsets come from the file, so
 * each is checked against the bytes at hand before it is used, and a bad one ends the search or
 * skips the entry.
 */
#include "nuvex-video/media/probe/jpeg_orientation.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace nuvex::video::media {
namespace {

constexpr std::size_t kReadLimit = 131072;
constexpr std::size_t kMaxEntries = 64;
constexpr std::uint16_t kOrientationTag = 0x0112;

// Reads numbers in the block's own byte order. Neither reader checks bounds; the caller must have
// done so.
struct Tiff {
  std::span<const std::uint8_t> bytes;
  bool little = false;
  std::uint16_t u16(std::size_t at) const {
    return little ? static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8)
                  : static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
  }
  std::uint32_t u32(std::size_t at) const {
    // Widened to 32 bits first: a byte promoted to int and shifted by 24 could reach the sign bit.
    const std::uint32_t a = bytes[at], b = bytes[at + 1], c = bytes[at + 2], d = bytes[at + 3];
    return little ? (a | b << 8 | c << 16 | d << 24) : (a << 24 | b << 16 | c << 8 | d);
  }
};

std::optional<std::uint16_t> tiff_orientation(std::span<const std::uint8_t> block) {
  const std::size_t m = block.size();
  if (m < 2) return std::nullopt;
  Tiff tiff{block};
  if (block[0] == 'I' && block[1] == 'I') {
    tiff.little = true;
  } else if (!(block[0] == 'M' && block[1] == 'M')) {
    return std::nullopt;
  }
  if (m < 8) return std::nullopt;
  // Held in 64 bits so that the sums below cannot wrap for an offset near 2^32.
  const std::uint64_t o = tiff.u32(4);
  if (o >= m || o + 1 >= m) return std::nullopt;
  const std::size_t count = std::min<std::size_t>(tiff.u16(o), kMaxEntries);
  for (std::size_t i = 0; i < count; ++i) {
    // A two-byte count comes before entries of 12 bytes: with o = 8, entry 0 starts at 10 and
    // entry 1 at 22.
    const std::uint64_t entry = o + 2 + 12 * i;
    // The tag's two bytes and the value's first two must lie inside the block.
    if (entry + 1 >= m || entry + 9 >= m) continue;
    if (tiff.u16(entry) != kOrientationTag) continue;
    // A 16-bit value fills the first two bytes of the four-byte value field in either byte order.
    const std::uint16_t value = tiff.u16(entry + 8);
    if (value >= 1 && value <= 8) return value;
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::uint16_t> jpeg_exif_orientation(std::span<const std::uint8_t> bytes) {
  const std::size_t n = bytes.size();
  if (n < 6 || bytes[0] != 0xFF || bytes[1] != 0xD8) return std::nullopt;
  std::size_t p = 2;
  while (p + 4 <= n) {
    if (bytes[p] != 0xFF) return std::nullopt;
    const std::uint8_t marker = bytes[p + 1];
    if (marker == 0xDA) return std::nullopt;
    // The length counts its own two bytes but not the marker: a segment at p = 2 with length 16
    // has 14 bytes of payload and ends at 20.
    const std::size_t length = static_cast<std::size_t>(bytes[p + 2]) << 8 | bytes[p + 3];
    if (length < 2) return std::nullopt;
    const std::size_t end = p + 2 + length;
    if (end > n) return std::nullopt;
    const auto payload = bytes.subspan(p + 4, length - 2);
    static constexpr std::uint8_t kExif[] = {'E', 'x', 'i', 'f', 0, 0};
    if (marker == 0xE1 && payload.size() >= 6 && std::equal(std::begin(kExif), std::end(kExif), payload.begin())) {
      // TIFF offsets count from the byte after the six-byte Exif header, so the block must start
      // there.
      return tiff_orientation(payload.subspan(6));
    }
    p = end;
  }
  return std::nullopt;
}

std::optional<std::uint16_t> read_jpeg_orientation(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::vector<std::uint8_t> buffer(kReadLimit, 0);
  const ssize_t got = ::read(fd, buffer.data(), buffer.size());
  ::close(fd);
  if (got < 0) return std::nullopt;
  // A short read leaves zeros at the buffer's tail; they are kept out of the walk.
  return jpeg_exif_orientation(std::span(buffer.data(), static_cast<std::size_t>(got)));
}

}  // namespace nuvex::video::media
