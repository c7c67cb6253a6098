/*
 * Owns the descriptor of a temporary file and turns that file into the finished one on commit. A
 * descriptor of -1 means nothing is owned, which keeps a moved-from or committed object from
 * closing it twice. Writes come first and commit comes last.
 */
#include "nuvex-engine/media/job/segment_spill.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace nuvex::engine::media {

namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

}  // namespace

std::expected<SegmentSpill, std::error_code> SegmentSpill::create(std::filesystem::path temp_path) {
  // Truncating drops what an earlier attempt left, and O_NOFOLLOW makes the open fail when the
  // last path component is a symbolic link.
  const int fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return std::unexpected(last_error());
  return SegmentSpill(fd, std::move(temp_path));
}

SegmentSpill::SegmentSpill(SegmentSpill&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), temp_path_(std::move(other.temp_path_)), written_(other.written_) {}

SegmentSpill& SegmentSpill::operator=(SegmentSpill&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    temp_path_ = std::move(other.temp_path_);
    written_ = other.written_;
  }
  return *this;
}

SegmentSpill::~SegmentSpill() {
  if (fd_ >= 0) ::close(fd_);
}

std::expected<void, std::error_code> SegmentSpill::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_error());
    }
    // A write may take only part of the bytes, so the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(n));
    written_ += static_cast<std::uint64_t>(n);
  }
  return {};
}

std::expected<void, std::error_code> SegmentSpill::commit(const std::filesystem::path& path) {
  // The data is flushed before the rename, so the final name does not lead to unwritten content
  // after a crash.
  if (::fsync(fd_) != 0) return std::unexpected(last_error());
  // Cleared first, so the destructor does not close it again even if this close fails.
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) return std::unexpected(last_error());
  if (::rename(temp_path_.c_str(), path.c_str()) != 0) return std::unexpected(last_error());
  const int folder = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return std::unexpected(last_error());
  const int synced = ::fsync(folder);
  // The error is saved before the close, which may overwrite errno.
  const std::error_code ec = synced != 0 ? last_error() : std::error_code();
  ::close(folder);
  if (ec) return std::unexpected(ec);
  return {};
}

}  // namespace nuvex::engine::media
