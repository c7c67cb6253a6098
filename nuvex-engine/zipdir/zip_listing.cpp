#include "nuvex-engine/zipdir/zip_listing.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "nuvex-engine/zipdir/central_directory.hpp"
#include "nuvex-engine/zipdir/end_record.hpp"
#include "nuvex-engine/zipdir/zip_format.hpp"

namespace nuvex::engine::zipdir {

namespace {

// [offset, offset + length) from the source, shorter only at the end of its data.
std::expected<std::string, ListError> read_range(ByteSource& source, std::uint64_t offset, std::uint64_t length,
                                                 ReadTally* tally) {
  std::string bytes(static_cast<std::size_t>(length), '\0');
  auto got = source.read_at(offset, std::as_writable_bytes(std::span(bytes.data(), bytes.size())));
  if (!got) return std::unexpected(SourceFailed{});
  bytes.resize(*got);
  if (tally) {
    ++tally->reads;
    tally->bytes += *got;
  }
  return bytes;
}

std::expected<std::vector<ZipEntry>, ListError> widened(std::expected<std::vector<ZipEntry>, ZipDirError> read) {
  if (!read) return std::unexpected(read.error());
  return std::move(*read);
}

}  // namespace

std::expected<std::vector<ZipEntry>, ListError> list_zip(ByteSource& source, std::uint64_t size, ReadTally* tally) {
  const std::uint64_t tail_start = size > kRemoteTailLength ? size - kRemoteTailLength : 0;
  auto tail = read_range(source, tail_start, size - tail_start, tally);
  if (!tail) return std::unexpected(tail.error());

  auto search = locate_central_directory(*tail, tail_start);
  if (!search) return std::unexpected(search.error());
  CentralDirectoryLocation location;
  if (auto* request = std::get_if<Zip64RecordRequest>(&*search)) {
    if (request->offset > size || size - request->offset < kZip64EndRecordLength) {
      return std::unexpected(ZipDirError::Malformed);
    }
    auto record = read_range(source, request->offset, kZip64EndRecordLength, tally);
    if (!record) return std::unexpected(record.error());
    auto parsed = parse_zip64_end_record(*record, request->offset);
    if (!parsed) return std::unexpected(parsed.error());
    location = *parsed;
  } else {
    location = std::get<CentralDirectoryLocation>(*search);
  }

  if (location.size > kLargestDirectory) return std::unexpected(ZipDirError::TooLarge);
  const std::uint64_t end = location.start + location.size;
  if (end > size) return std::unexpected(ZipDirError::Malformed);
  const std::string_view in_tail = *tail;
  if (location.start >= tail_start) {
    const std::uint64_t from = location.start - tail_start;
    if (from + location.size > in_tail.size()) return std::unexpected(ZipDirError::Malformed);
    return widened(read_central_directory(
        in_tail.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(location.size)), location));
  }
  const std::uint64_t before_tail = std::min(end, tail_start) - location.start;
  auto directory = read_range(source, location.start, before_tail, tally);
  if (!directory) return std::unexpected(directory.error());
  if (directory->size() != before_tail) return std::unexpected(ZipDirError::Malformed);
  if (end > tail_start) {
    const std::uint64_t overlap = end - tail_start;
    if (overlap > in_tail.size()) return std::unexpected(ZipDirError::Malformed);
    directory->append(in_tail.substr(0, static_cast<std::size_t>(overlap)));
  }
  return widened(read_central_directory(*directory, location));
}

}  // namespace nuvex::engine::zipdir
