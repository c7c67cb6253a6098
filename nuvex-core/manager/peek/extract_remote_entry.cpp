/*
 * Fetches one entry of a remote zip archive by byte ranges and writes it decoded to an open file.
 * The local header is read first to find where the data starts; then each fetched chunk passes
 * through the decoder into a buffered writer, with paced progress events along the way. The
 * decoder's final check and the flush to disk come last, and success is reported only after both.
 * The file descriptor belongs to the caller and is not closed here.
 */
#include "nuvex-core/manager/peek/extract_remote_entry.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/peek/log_target.hpp"
#include "nuvex-core/manager/peek/zip_listing.hpp"
#include "nuvex-engine/zipdir/entry_decoder.hpp"
#include "nuvex-engine/zipdir/zip_format.hpp"

namespace nuvex::core::manager::peek {

namespace {

using engine::zipdir::EntryDecoder;
using engine::zipdir::ZipEntry;

// Reads little-endian: the bytes 0x34 0x12 give 0x1234. The casts to unsigned char keep bytes from
// 0x80 up from being sign-extended. There is no bounds check, so the caller must make sure that
// `at + 1` lies inside.
std::uint16_t u16_at(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    (static_cast<unsigned char>(bytes[at + 1]) << 8U));
}

std::uint32_t u32_at(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint32_t>(u16_at(bytes, at)) | (static_cast<std::uint32_t>(u16_at(bytes, at + 2)) << 16U);
}

// Writes whole, retrying after a signal; the error of a failed write.
std::error_code write_all(int fd, std::span<const std::byte> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return {errno, std::system_category()};
    }
    // A write may take only part of the bytes; the loop goes on with the rest.
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return {};
}

// Written bytes handed to the disk at a time while the rest is still fetched and decoded, so that
// the closing flush waits for little.
constexpr std::uint64_t kWritebackStep = 8 * 1024 * 1024;

// The part file's write buffer: small writes gathered, large ones passed straight on; each
// written 8 MiB handed to the disk at once (a failure there only leaves the work to the flush).
class PartWriter {
 public:
  explicit PartWriter(int fd) : fd_(fd) {}

  std::error_code write(std::span<const std::byte> bytes) {
    if (auto failed = put(bytes)) return failed;
    // Counts only bytes that have left the buffer, as the others are not in the file yet. The call
    // starts the writing without waiting for it and does not make the file durable, so flush still
    // needs its fsync.
    if (written_ - handed_ >= kWritebackStep) {
      (void)::sync_file_range(fd_, static_cast<off_t>(handed_), static_cast<off_t>(written_ - handed_),
                              SYNC_FILE_RANGE_WRITE);
      handed_ = written_;
    }
    return {};
  }

  // The buffer written out, then the file flushed to its disk.
  std::error_code flush() {
    // fsync knows nothing of bytes still in this buffer, so they must go out first.
    if (auto failed = drain()) return failed;
    if (::fsync(fd_) != 0) return {errno, std::system_category()};
    return {};
  }

 private:
  std::error_code put(std::span<const std::byte> bytes) {
    if (used_ + bytes.size() <= buffer_.size()) {
      std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
      used_ += bytes.size();
      return {};
    }
    if (auto failed = drain()) return failed;
    // Goes one level deep at most: the buffer is empty now and the bytes are smaller than it, so
    // they fit.
    if (bytes.size() < buffer_.size()) return put(bytes);
    // Large writes skip the buffer; the drain above keeps them behind the earlier bytes.
    written_ += bytes.size();
    return write_all(fd_, bytes);
  }

  // The buffer is emptied even when the write failed, so nothing can be retried: the first error
  // has to end the extraction.
  std::error_code drain() {
    const std::error_code failed = write_all(fd_, std::span(buffer_.data(), used_));
    written_ += used_;
    used_ = 0;
    return failed;
  }

  int fd_;
  std::array<std::byte, kPartWriteBuffer> buffer_{};
  std::size_t used_ = 0;
  std::uint64_t written_ = 0;  // bytes passed to the file
  std::uint64_t handed_ = 0;   // of them, handed to the disk
};

}  // namespace

// The last part of an entry's path, folders included: "a/b/" gives "b" and "a/c.txt" gives
// "c.txt". A name made only of slashes gives an empty text.
std::string archive_entry_name(std::string_view name) {
  while (name.ends_with('/')) name.remove_suffix(1);
  const std::size_t slash = name.rfind('/');
  return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

// The system's reason goes to the log only; the caller gets the general disk error.
PeekError report_save_error(const std::error_code& error) {
  log::info(kLogTarget, "could not save a file from the archive: " + error.message());
  return PeekError::disk;
}

// The time moves on only when the answer is yes, so the gap is measured from the last event let
// through and refused calls do not postpone the next.
bool ProgressPace::due(concurrency::Clock::time_point now) {
  if (now - last_ < kProgressGap) return false;
  last_ = now;
  return true;
}

std::expected<void, PeekError> extract_remote_entry(core::Core& core, const ZipListing& listing, const ZipEntry& entry,
                                                    int fd, std::string_view capture_id, std::uint32_t index,
                                                    std::stop_token stop) {
  EntryDecoder decoder(entry);
  PartWriter out(fd);
  // An entry without data needs no request, but still goes through the decoder's final check and
  // the flush.
  if (entry.compressed_size > 0) {
    // A reader of its own (its own connections) over the listing's address and validators.
    const engine::http::RemoteFile reader = engine::http::RemoteFile::from_context(listing.remote.context());
    auto header = reader.read_exact_at(entry.local_header_offset, kLocalHeaderRead, stop);
    if (!header) return std::unexpected(peek_error_kind(header.error()));
    // The size is tested first because u32_at reads without a bounds check.
    if (header->size() < kLocalHeaderRead || u32_at(*header, 0) != engine::zipdir::kLocalHeaderSignature) {
      return std::unexpected(PeekError::damaged);
    }
    // The lengths of the name and the extra field, which stand between the fixed header and the
    // data. They are taken from the local header because its extra field may differ from the one
    // in the central directory. Lengths of 9 and 28 put the data 37 bytes after the fixed part.
    const std::uint64_t lengths = std::uint64_t{u16_at(*header, 26)} + u16_at(*header, 28);
    const std::uint64_t start = entry.local_header_offset + kLocalHeaderRead + lengths;
    engine::http::RangeRead data = reader.fetch_range(start, entry.compressed_size);

    std::vector<std::byte> decoded(kDecodeBuffer);
    const concurrency::Clock& clock = core.clock();
    ProgressPace pace(clock.now());
    while (true) {
      auto chunk = data.next_chunk(stop);
      if (!chunk) return std::unexpected(peek_error_kind(chunk.error()));
      // An empty result marks the end of the range, not an error.
      if (!*chunk) break;
      std::span<const std::byte> input(reinterpret_cast<const std::byte*>((*chunk)->data()), (*chunk)->size());
      bool full = false;
      do {
        auto step = decoder.step(input, decoded);
        if (!step) return std::unexpected(PeekError::damaged);
        input = input.subspan(step->consumed);
        if (auto failed = out.write(std::span(decoded.data(), step->produced))) {
          return std::unexpected(report_save_error(failed));
        }
        // A filled output buffer may mean that the decoder holds more, even with all input
        // consumed, so it is stepped again with what is left. Without this the tail of a
        // well-compressed chunk could be held back or lost.
        full = step->produced == decoded.size();
      } while (!input.empty() || full);
      // Checked once per chunk, and no event is forced at the end, so the last one may show less
      // than the total; completion is told by the return value.
      if (pace.due(clock.now())) {
        core.emit(core::event::ZipProgress{.capture_id = std::string(capture_id),
                                           .index = index,
                                           .done = decoder.produced(),
                                           .total = entry.uncompressed_size});
      }
    }
  }
  // Checked before the flush, so a damaged entry does not cost a wait for the disk. Bytes written
  // before a failure stay in the file, as nothing here truncates it.
  if (!decoder.finish()) return std::unexpected(PeekError::damaged);
  if (auto failed = out.flush()) return std::unexpected(report_save_error(failed));
  return {};
}

}  // namespace nuvex::core::manager::peek
