#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace nuvex::engine::media {

// The "tmp" sibling of a segment file that a large segment is written into as it arrives. Closed
// (and left in place) when dropped without `commit`.
class SegmentSpill {
 public:
  // Creates (or truncates) the file.
  static std::expected<SegmentSpill, std::error_code> create(std::filesystem::path temp_path);

  SegmentSpill(SegmentSpill&& other) noexcept;
  SegmentSpill& operator=(SegmentSpill&& other) noexcept;
  SegmentSpill(const SegmentSpill&) = delete;
  SegmentSpill& operator=(const SegmentSpill&) = delete;
  ~SegmentSpill();

  std::expected<void, std::error_code> write(std::string_view bytes);
  std::uint64_t written() const { return written_; }
  // Flushes the file to disk, closes it, renames it onto `path` and flushes the folder.
  std::expected<void, std::error_code> commit(const std::filesystem::path& path);

 private:
  SegmentSpill(int fd, std::filesystem::path temp_path) : fd_(fd), temp_path_(std::move(temp_path)) {}
  int fd_ = -1;
  std::filesystem::path temp_path_;
  std::uint64_t written_ = 0;
};

}  // namespace nuvex::engine::media
