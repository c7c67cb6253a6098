/*
 * Opens a download's part file, optionally stretches it to its full length, and can later allocate
 * the holes left in it. Creation is tried exclusively first, which shows whether the name was new;
 * that knowledge decides whether a file may be removed again when sizing fails.
 */
#include "nuvex-engine/storage/part_file.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-engine/storage/detail/posix_fs.hpp"

namespace nuvex::engine::storage {
namespace {

constexpr std::string_view part_file_log = "nuvex_engine::storage::part_file";
constexpr unsigned file_mode = 0666;  // narrowed by the umask

// Removes the entry at `path` if it is still the file `file` has open.
void remove_created(const std::filesystem::path& path, const File& file) {
  struct stat opened {};
  struct stat named {};
  // Device and inode together identify a file, so one that has since replaced ours under this name
  // is left alone. lstat looks at a symbolic link itself and not at what it points to.
  if (::fstat(file.fd(), &opened) != 0 || ::lstat(path.c_str(), &named) != 0 ||
      opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
    return;
  }
  if (::unlink(path.c_str()) != 0) {
    log::warn(part_file_log, "cannot remove part file after failed sizing",
              {{"path", path.string()}, {"error", detail::last_error().message()}});
  }
}

}  // namespace

std::expected<File, std::error_code> open_part_file(const std::filesystem::path& path, bool sized,
                                                    std::uint64_t total, bool exclusive) {
  auto file = detail::open_file(path, O_RDWR | O_CREAT | O_EXCL, file_mode);
  bool created = file.has_value();
  if (!file && !exclusive && file.error() == std::errc::file_exists) {
    // Opened without O_CREAT, so a file that vanished in between shows up as
    // no_such_file_or_directory.
    file = detail::open_file(path, O_RDWR | O_TRUNC, file_mode);
    if (!file && file.error() == std::errc::no_such_file_or_directory) {
      // Removed between the two opens: create it after all.
      file = detail::open_file(path, O_RDWR | O_CREAT | O_TRUNC, file_mode);
      created = file.has_value();
    }
  }
  if (!file) {
    return std::unexpected(file.error());
  }
  if (sized && total > 0) {
    if (auto sized_ok = detail::set_length(*file, total); !sized_ok) {
      // A file that was there before the call is kept, though it has already been emptied.
      if (created) {
        remove_created(path, *file);
      }
      return std::unexpected(sized_ok.error());
    }
  }
  return std::move(*file);
}

void clear_sparse(const File& file) {
  struct stat info {};
  // An empty file has no holes, and fallocate rejects a length of 0.
  if (::fstat(file.fd(), &info) != 0 || info.st_size <= 0) {
    return;
  }
  if (auto done = detail::allocate_range(file, 0, static_cast<std::uint64_t>(info.st_size)); !done) {
    log::debug(part_file_log, "part file stays sparse", {{"error", done.error().message()}});
  }
}

}  // namespace nuvex::engine::storage
