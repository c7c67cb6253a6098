/*
 * Finds the central directory by searching the archive's last bytes backwards for the end record.
 * If a ZIP64 locator stands right in front of that record, the ZIP64 end record is used instead of
 * the classic fields. When it is not in the bytes at hand, the result is a request for its offset,
 * and parse_zip64_end_record takes the bytes once they are read. Both routes place the directory
 * by counting back from the record behind it; the gap to the stated offset becomes the prefix.
 */
#include "nuvex-engine/zipdir/end_record.hpp"

#include <array>
#include <cstddef>
#include <vector>

#include "nuvex-engine/zipdir/detail/little_endian.hpp"
#include "nuvex-engine/zipdir/zip_format.hpp"

namespace nuvex::engine::zipdir {

namespace {

using detail::has_signature;
using detail::le16;
using detail::le32;
using detail::le64;

// The end record's position: nearest the end first, then position 0. `fits` judges the comment.
template <typename Fits>
std::optional<std::size_t> search_end_record(std::string_view b, Fits fits) {
  // Needs at least one record's length of bytes, which locate_central_directory checks first; with
  // fewer this would wrap.
  const std::size_t last = b.size() - kEndRecordLength;
  auto good = [&](std::size_t p) { return le32(b, p) == kEndRecordSignature && fits(p, le16(b, p + 20)); };
  // `p` is unsigned, so the loop stops at 1 and position 0 is tried separately: a `p >= 0` test
  // would not end.
  for (std::size_t p = last; p >= 1; --p) {
    if (good(p)) return p;
  }
  if (good(0)) return 0;
  return std::nullopt;
}

EndRecordSearch classic_location(std::string_view b, std::size_t p, std::uint64_t end_offset) {
  if (le16(b, p + 4) != 0 || le16(b, p + 6) != 0) return std::unexpected(ZipDirError::MultiDisk);
  const std::uint16_t on_disk = le16(b, p + 8);
  const std::uint16_t total = le16(b, p + 10);
  if (on_disk != total) return std::unexpected(ZipDirError::MultiDisk);
  const std::uint64_t size = le32(b, p + 12);
  const std::uint64_t offset = le32(b, p + 16);
  // Both values are 32-bit numbers widened to 64 bits, so the sum cannot wrap.
  if (offset + size > end_offset) return std::unexpected(ZipDirError::Malformed);
  // With the end record at 1000, a size of 200 and a stated offset of 700, the directory starts at
  // 800 and the prefix is 100.
  return CentralDirectoryLocation{end_offset - size, size, total, end_offset - size - offset};
}

}  // namespace

std::optional<std::uint64_t> find_zip64_eocd_record(std::span<const std::uint64_t> candidates,
                                                    std::string_view bytes, std::uint64_t base) {
  for (std::uint64_t c : candidates) {
    // Candidates are absolute offsets; one in front of `base` or past the bytes is skipped, which
    // also keeps the subtractions below from wrapping.
    if (c < base || c - base > bytes.size()) continue;
    const std::size_t at = static_cast<std::size_t>(c - base);
    if (bytes.size() - at < kZip64EndRecordLength) continue;
    if (has_signature(bytes, at, kZip64EndRecordSignature)) return c;
  }
  return std::nullopt;
}

std::expected<CentralDirectoryLocation, ZipDirError> parse_zip64_end_record(std::string_view b, std::uint64_t offset) {
  // 40 bytes reach through the disk numbers and both entry counts, so a multi-disk archive is
  // reported as such even when the bytes stop before the size and offset.
  if (!has_signature(b, 0, kZip64EndRecordSignature) || b.size() < 40) return std::unexpected(ZipDirError::Malformed);
  if (le32(b, 16) != 0 || le32(b, 20) != 0 || le64(b, 24) != le64(b, 32)) return std::unexpected(ZipDirError::MultiDisk);
  if (b.size() < kZip64EndRecordLength) return std::unexpected(ZipDirError::Malformed);
  const std::uint64_t size = le64(b, 40);
  const std::uint64_t dir_offset = le64(b, 48);
  // The first test keeps the sum of two full 64-bit values from wrapping; the second keeps the
  // subtractions in the result from going below zero.
  if (dir_offset > UINT64_MAX - size || dir_offset + size > offset) return std::unexpected(ZipDirError::Malformed);
  return CentralDirectoryLocation{offset - size, size, le64(b, 24), offset - size - dir_offset};
}

EndRecordSearch locate_central_directory(std::string_view b, std::uint64_t base) {
  if (b.size() < kEndRecordLength) return std::unexpected(ZipDirError::NoEndRecord);
  const std::size_t length = b.size();
  // The first pass wants a comment that ends exactly with the bytes, so a signature inside the
  // comment does not normally win by being nearer the end. The second pass allows extra bytes
  // after the archive.
  auto found = search_end_record(b, [&](std::size_t p, std::uint16_t comment) {
    return comment == length - p - kEndRecordLength;
  });
  if (!found) {
    found = search_end_record(b, [&](std::size_t p, std::uint16_t comment) {
      return p + kEndRecordLength + comment <= length;
    });
  }
  if (!found) return std::unexpected(ZipDirError::NoEndRecord);
  const std::size_t p = *found;
  const std::uint64_t end_offset = base + p;
  if (p < kZip64LocatorLength || !has_signature(b, p - kZip64LocatorLength, kZip64LocatorSignature)) {
    return classic_location(b, p, end_offset);
  }
  const std::size_t locator = p - kZip64LocatorLength;
  const std::uint32_t record_disk = le32(b, locator + 4);
  const std::uint64_t record_offset = le64(b, locator + 8);
  const std::uint32_t disks = le32(b, locator + 16);
  if (record_disk != 0 || disks > 1) return std::unexpected(ZipDirError::MultiDisk);
  // The stated offset is tried first. The second guess is a record of the basic length directly
  // before the locator, which finds it when bytes in front of the archive have shifted everything.
  std::vector<std::uint64_t> candidates{record_offset};
  const std::uint64_t before_locator = kZip64EndRecordLength + kZip64LocatorLength;
  if (end_offset >= before_locator) candidates.push_back(end_offset - before_locator);
  if (auto at = find_zip64_eocd_record(candidates, b, base)) {
    auto parsed = parse_zip64_end_record(b.substr(static_cast<std::size_t>(*at - base)), *at);
    if (!parsed) return std::unexpected(parsed.error());
    return *parsed;
  }
  return Zip64RecordRequest{record_offset};
}

}  // namespace nuvex::engine::zipdir
