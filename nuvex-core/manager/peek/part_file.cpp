/*
 * Owns the file on disk and its descriptor while an entry is being saved. The file is created
 * exclusively, written through fd(), and either renamed by move_to or deleted by the destructor,
 * with kept_ deciding which.
 */
#include "nuvex-core/manager/peek/part_file.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "nuvex-core/manager/peek/extract_remote_entry.hpp"
#include "nuvex-engine/naming/unique_file_name.hpp"

namespace nuvex::core::manager::peek {

namespace fs = std::filesystem;

std::expected<PartFile, PeekError> PartFile::create(fs::path path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return std::unexpected(report_save_error({errno, std::system_category()}));
  return PartFile(std::move(path), fd);
}

// The source is left with descriptor -1 and kept_ true, so its destructor neither closes the
// descriptor nor deletes the file that now belongs to the new object.
PartFile::PartFile(PartFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)), kept_(std::exchange(other.kept_, true)) {}

PartFile::~PartFile() {
  close();
  if (!kept_) {
    std::error_code ignored;
    fs::remove(path_, ignored);
  }
}

// May be called repeatedly: after the first call fd_ is -1 and nothing more is closed.
void PartFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::expected<fs::path, PeekError> PartFile::move_to(const fs::path& dir, const std::string& name, fs::path target) {
  close();
  // The bound ends the retries if other programs keep taking each newly chosen name.
  for (std::uint32_t attempt = 0; attempt <= engine::naming::kNumberingBound; ++attempt) {
    if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
      kept_ = true;
      return target;
    }
    const std::error_code failed(errno, std::system_category());
    if (failed != std::errc::file_exists) return std::unexpected(report_save_error(failed));
    auto again = engine::naming::unique_file_name(dir, name, kPartSuffix);
    if (!again) return std::unexpected(PeekError::disk);
    target = std::move(*again);
  }
  return std::unexpected(PeekError::disk);
}

}  // namespace nuvex::core::manager::peek
