/*
 * Walks the central directory header by header and turns each into a ZipEntry. A header's extent,
 * without its comment, is checked before the name and extra fields are cut out; then a ZIP64 field
 * may replace sizes and offset, and a Unicode Path field may replace the name. Last, the archive's
 * prefix is added to the local header offset. The stated entry count does not drive the loop: it
 * sizes the reservation and decides whether stray bytes or an empty list are acceptable.
 */
#include "nuvex-engine/zipdir/central_directory.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "nuvex-base/text/utf8.hpp"
#include "nuvex-engine/zipdir/detail/little_endian.hpp"
#include "nuvex-engine/zipdir/entry_name.hpp"
#include "nuvex-engine/zipdir/zip_format.hpp"
#include "nuvex-engine/zipdir/zlib_crc.hpp"

namespace nuvex::engine::zipdir {

namespace {

using detail::has_signature;
using detail::le16;
using detail::le32;
using detail::le64;

constexpr std::uint32_t kZip64Marker = 0xFFFFFFFF;

// The data of the first extra field with `id`, walking in order; a field that does not fit ends
// the walk.
std::optional<std::string_view> extra_field(std::string_view extra, std::uint16_t id) {
  std::size_t at = 0;
  // A field needs 4 bytes for its id and size. `at` moves on only past data that was found to fit,
  // so it cannot pass the end and the subtraction cannot wrap.
  while (extra.size() - at >= 4) {
    const std::uint16_t field_id = le16(extra, at);
    const std::uint16_t size = le16(extra, at + 2);
    if (extra.size() - at - 4 < size) return std::nullopt;
    if (field_id == id) return extra.substr(at + 4, size);
    at += 4 + static_cast<std::size_t>(size);
  }
  return std::nullopt;
}

// The 64-bit values of the ZIP64 field for the 32-bit fields that hold the marker, in order.
bool apply_zip64(std::string_view extra, ZipEntry& entry, std::uint32_t uncompressed, std::uint32_t compressed,
                 std::uint32_t local_offset) {
  auto field = extra_field(extra, kZip64ExtraId);
  // A missing ZIP64 field is no error: a 32-bit field holding the marker then keeps that number as
  // its literal value.
  if (!field) return true;
  std::size_t at = 0;
  auto take = [&](std::uint64_t& value) {
    if (field->size() - at < 8) return false;
    value = le64(*field, at);
    at += 8;
    return true;
  };
  // The field holds values only for the marked fields, packed without gaps, so these three calls
  // must stay in this order. If only the compressed size is marked, its value is at 0, not at 8.
  if (uncompressed == kZip64Marker && !take(entry.uncompressed_size)) return false;
  if (compressed == kZip64Marker && !take(entry.compressed_size)) return false;
  if (local_offset == kZip64Marker && !take(entry.local_header_offset)) return false;
  return true;
}

// The Unicode Path field's name when it is version 1, names this raw name by its CRC-32, and is
// valid UTF-8.
std::optional<std::string> unicode_path(std::string_view extra, std::string_view raw_name) {
  auto field = extra_field(extra, kUnicodePathExtraId);
  // One version byte, four CRC bytes and at least one byte of name make the 6.
  if (!field || field->size() < 6 || static_cast<unsigned char>((*field)[0]) != 1) return std::nullopt;
  // A tool that renames the entry but keeps the old extra field leaves a CRC that no longer
  // matches; the outdated name is then ignored.
  if (le32(*field, 1) != crc32_of(raw_name)) return std::nullopt;
  std::string_view name = field->substr(5);
  if (!text::is_valid_utf8(name)) return std::nullopt;
  return std::string(name);
}

}  // namespace

std::expected<std::vector<ZipEntry>, ZipDirError> read_central_directory(std::string_view dir,
                                                                         const CentralDirectoryLocation& location) {
  std::vector<ZipEntry> entries;
  // The count is only what the archive states, so the reservation is capped; the vector can still
  // grow beyond it.
  entries.reserve(static_cast<std::size_t>(std::min(location.entry_count, kMostReservedEntries)));
  std::size_t c = 0;
  while (c < dir.size()) {
    if (!has_signature(dir, c, kCentralHeaderSignature)) {
      // With a stated count of 3, stray bytes after the third header end the list, but after the
      // second they make the directory malformed.
      if (entries.size() >= location.entry_count) return entries;
      return std::unexpected(ZipDirError::Malformed);
    }
    const std::size_t left = dir.size() - c;
    // The three lengths end at byte 34 and must be readable before the header's whole extent can
    // be worked out.
    if (left < 34) return std::unexpected(ZipDirError::Malformed);
    const std::size_t name_length = le16(dir, c + 28);
    const std::size_t extra_length = le16(dir, c + 30);
    const std::size_t comment_length = le16(dir, c + 32);
    // The comment is left out of the sum because it is not read. A last entry with a cut-off
    // comment is therefore accepted; `c` then passes the end, which ends the loop.
    if (kCentralHeaderLength + name_length + extra_length > left) return std::unexpected(ZipDirError::Malformed);

    ZipEntry entry;
    entry.version_made_by = le16(dir, c + 4);
    entry.flags = le16(dir, c + 8);
    entry.method = le16(dir, c + 10);
    entry.crc32 = le32(dir, c + 16);
    const std::uint32_t compressed = le32(dir, c + 20);
    const std::uint32_t uncompressed = le32(dir, c + 24);
    entry.external_attributes = le32(dir, c + 38);
    const std::uint32_t local_offset = le32(dir, c + 42);
    entry.compressed_size = compressed;
    entry.uncompressed_size = uncompressed;
    entry.local_header_offset = local_offset;
    std::string_view raw = dir.substr(c + kCentralHeaderLength, name_length);
    std::string_view extra = dir.substr(c + kCentralHeaderLength + name_length, extra_length);

    std::optional<std::string> name;
    if (extra.size() >= 4) {
      if (!apply_zip64(extra, entry, uncompressed, compressed, local_offset)) {
        return std::unexpected(ZipDirError::Malformed);
      }
      name = unicode_path(extra, raw);
    }
    entry.name = listed_name(name ? std::move(*name) : decode_stored_name(raw, entry.flags));
    entry.stored_name = std::string(raw);
    // Tested before adding, since an offset taken from the ZIP64 field can be any 64-bit value and
    // the sum could wrap.
    if (entry.local_header_offset > UINT64_MAX - location.prefix) return std::unexpected(ZipDirError::Malformed);
    entry.local_header_offset += location.prefix;
    entries.push_back(std::move(entry));
    c += kCentralHeaderLength + name_length + extra_length + comment_length;
  }
  // No headers at all is fine only for a stated count of 0; with 5 stated, three found are
  // accepted and none found is malformed.
  if (location.entry_count == 0 || !entries.empty()) return entries;
  return std::unexpected(ZipDirError::Malformed);
}

}  // namespace nuvex::engine::zipdir
