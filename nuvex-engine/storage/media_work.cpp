/*
 * Reserves a work folder for a stream download, names the segment and track files inside it, and
 * finally joins the segments into one file per track. The reservation rests on mkdir, which either
 * creates the folder or reports that the name is taken. For the join, each track gets its own
 * TrackWriter, which takes the track's segments in order and must then be finished; one segment
 * index runs through all tracks.
 */
#include "nuvex-engine/storage/media_work.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "nuvex-engine/naming/unique_file_name.hpp"
#include "nuvex-engine/storage/detail/engine_errors.hpp"
#include "nuvex-engine/naming/sanitize.hpp"
#include "nuvex-engine/storage/detail/posix_fs.hpp"
#include "nuvex-engine/storage/file_io.hpp"

namespace nuvex::engine::storage {
namespace {

constexpr std::size_t join_buffer_size = 1024 * 1024;

// Copies whole segment files into one track file through a fixed buffer.
class TrackWriter {
 public:
  explicit TrackWriter(File file) : file_(std::move(file)), buffer_(join_buffer_size) {}

  // Adds one segment behind the bytes already buffered and does not flush at its end, so small
  // segments share a write. With the 1 MiB buffer, two segments of 600 KiB cause one write of 1024
  // KiB, and the last 176 KiB wait for the next call or for finish().
  std::expected<void, std::error_code> append_file(const std::filesystem::path& path) {
    auto segment = detail::open_file(path, O_RDONLY);
    if (!segment) {
      return std::unexpected(segment.error());
    }
    for (;;) {
      // The buffer needs room before each read: a read of zero bytes returns 0, which would pass
      // for the end of the segment and drop its rest.
      if (filled_ == buffer_.size()) {
        if (auto flushed = flush(); !flushed) {
          return flushed;
        }
      }
      const ssize_t n = ::read(segment->fd(), buffer_.data() + filled_, buffer_.size() - filled_);
      if (n < 0) {
        if (errno == EINTR) {
          continue;
        }
        return std::unexpected(detail::last_error());
      }
      if (n == 0) {
        return {};
      }
      filled_ += static_cast<std::size_t>(n);
    }
  }

  // Has to follow the last append_file, since the tail of the track is still in the buffer until
  // then. Sync and close errors are passed on because a write may be accepted first and fail only
  // there.
  std::expected<void, std::error_code> finish() {
    if (auto flushed = flush(); !flushed) {
      return flushed;
    }
    if (auto synced = file_sync_data(file_); !synced) {
      return synced;
    }
    if (auto closed = file_.close(); closed) {
      return std::unexpected(closed);
    }
    return {};
  }

 private:
  std::expected<void, std::error_code> flush() {
    auto written = file_write_all_at(file_, std::span(buffer_.data(), filled_), offset_);
    // Both counters change only after a full write, so offset_ stays the length written so far and
    // offset_ + filled_ the length of the track taken in.
    if (written) {
      offset_ += filled_;
      filled_ = 0;
    }
    return written;
  }

  File file_;
  std::vector<std::byte> buffer_;
  std::size_t filled_ = 0;
  std::uint64_t offset_ = 0;
};

}  // namespace

std::expected<MediaTarget, records::EngineError> reserve_media_target(
    const std::filesystem::path& folder, std::string_view name, std::string_view suffix,
    records::ConflictPolicy policy, const BeforePartFile& before_create) {
  using records::ConflictPolicy;
  using records::EngineError;
  const std::string safe = naming::plain_component(name);
  for (std::uint32_t n = 0; n <= naming::kNumberingBound; ++n) {
    const std::filesystem::path final_path =
        folder / (n == 0 ? safe : naming::numbered_candidate(safe, n));
    if (naming::entry_exists(final_path)) {
      if (policy == ConflictPolicy::Fail) {
        return std::unexpected(EngineError::file_exists(final_path));
      }
      // Overwrite replaces the file that was asked for, never one of its numbered neighbours.
      if (policy == ConflictPolicy::Rename || n > 0) {
        continue;
      }
    }
    std::filesystem::path work_dir = naming::os_string_concat(final_path, std::string(suffix) + ".d");
    if (before_create) before_create(final_path, work_dir);
    // Creating the folder is the claim itself: when two downloads try the same candidate, mkdir
    // succeeds for one and the other sees file_exists. A separate check beforehand would leave a
    // gap between them.
    if (::mkdir(work_dir.c_str(), 0777) == 0) {
      return MediaTarget{final_path, std::move(work_dir)};
    }
    const std::error_code error = detail::last_error();
    // Only a taken name is worth another candidate; any other error ends the search at once.
    if (error != std::errc::file_exists) {
      return std::unexpected(EngineError::from_io(error, 0));
    }
    // Another download owns this work folder.
    if (policy == ConflictPolicy::Fail) {
      return std::unexpected(EngineError::file_exists(work_dir));
    }
  }
  return std::unexpected(EngineError::file_exists(folder / safe));
}

std::filesystem::path segment_file_path(const std::filesystem::path& work_dir, std::uint64_t index) {
  return work_dir / fmt::format("seg-{:06}.bin", index);
}

std::filesystem::path track_file_path(const std::filesystem::path& work_dir, std::size_t index,
                                      std::string_view extension) {
  return work_dir / fmt::format("track{}.{}", index, extension);
}

std::expected<std::vector<std::filesystem::path>, std::error_code> join_track_segments(
    std::span<const TrackSegments> tracks, const std::filesystem::path& work_dir) {
  std::vector<std::filesystem::path> joined;
  // Not reset per track: with 3 and 2 segments, track 0 takes seg-000000 to seg-000002 and track 1
  // takes seg-000003 and seg-000004.
  std::uint64_t next_segment = 0;
  for (std::size_t k = 0; k < tracks.size(); ++k) {
    const std::filesystem::path track_path = track_file_path(work_dir, k, tracks[k].extension);
    // O_TRUNC empties a track file left by an earlier join, so no old bytes remain behind a
    // shorter result.
    auto file = detail::open_file(track_path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (!file) {
      return std::unexpected(file.error());
    }
    TrackWriter writer(std::move(*file));
    for (std::uint64_t s = 0; s < tracks[k].segments; ++s) {
      if (auto appended = writer.append_file(segment_file_path(work_dir, next_segment++)); !appended) {
        return std::unexpected(appended.error());
      }
    }
    if (auto finished = writer.finish(); !finished) {
      return std::unexpected(finished.error());
    }
    joined.push_back(track_path);
  }
  return joined;
}

}  // namespace nuvex::engine::storage
