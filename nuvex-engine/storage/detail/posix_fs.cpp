/*
 * Wraps Linux file system calls so that failures come back as error codes. Unsigned lengths and
 * offsets are checked against off_t before they are cast. A move that must not replace tries
 * renameat2 first and falls back to link and unlink; both report an existing target as an ordinary
 * outcome, not as an error. Descriptors opened here are held by File, which closes them on every
 * return path.
 */
#include "nuvex-engine/storage/detail/posix_fs.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "nuvex-base/log/logger.hpp"

namespace nuvex::engine::storage::detail {
namespace {

constexpr std::string_view log_target = "nuvex_engine::storage";

// Without this test a value above the signed maximum would turn negative in the cast to off_t.
bool fits_off_t(std::uint64_t value) {
  return value <= static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
}

}  // namespace

// Must run right after the failed call, since a later library call may overwrite errno.
std::error_code last_error() { return {errno, std::system_category()}; }

std::expected<File, std::error_code> open_file(const std::filesystem::path& path, int flags,
                                               unsigned mode) {
  for (;;) {
    // O_NOFOLLOW concerns the last path component only; symbolic links among the parent folders
    // are still followed. The mode matters only when the flags create a file, and the umask still
    // applies to it.
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, static_cast<mode_t>(mode));
    if (fd >= 0) {
      return File(fd);
    }
    if (errno != EINTR) {
      return std::unexpected(last_error());
    }
  }
}

std::expected<void, std::error_code> set_length(const File& file, std::uint64_t length) {
  if (!fits_off_t(length)) {
    return std::unexpected(std::make_error_code(std::errc::file_too_large));
  }
  for (;;) {
    if (::ftruncate(file.fd(), static_cast<off_t>(length)) == 0) {
      return {};
    }
    if (errno != EINTR) {
      return std::unexpected(last_error());
    }
  }
}

std::expected<void, std::error_code> allocate_range(const File& file, std::uint64_t offset,
                                                    std::uint64_t length) {
  // fallocate rejects a zero length with EINVAL, so an empty range succeeds without a call.
  if (length == 0) {
    return {};
  }
  // The last test subtracts instead of adding, so offset + length cannot wrap; it relies on the
  // first test having shown that offset is within the maximum.
  if (!fits_off_t(offset) || !fits_off_t(length) ||
      length > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) - offset) {
    return std::unexpected(std::make_error_code(std::errc::file_too_large));
  }
  for (;;) {
    // Mode 0 also grows the file when the range ends beyond its current length; existing data
    // stays as it is.
    if (::fallocate(file.fd(), 0, static_cast<off_t>(offset), static_cast<off_t>(length)) == 0) {
      return {};
    }
    if (errno != EINTR) {
      return std::unexpected(last_error());
    }
  }
}

std::expected<void, std::error_code> sync_folder(const std::filesystem::path& folder) {
  // An empty path, as parent_path() gives for a bare file name, stands for the current directory.
  auto dir = open_file(folder.empty() ? std::filesystem::path(".") : folder, O_RDONLY | O_DIRECTORY);
  if (!dir) {
    return std::unexpected(dir.error());
  }
  if (::fsync(dir->fd()) != 0) {
    return std::unexpected(last_error());
  }
  return {};
}

std::expected<MoveOutcome, std::error_code> link_then_unlink(const std::filesystem::path& source,
                                                             const std::filesystem::path& target) {
  if (::link(source.c_str(), target.c_str()) != 0) {
    if (errno == EEXIST) {
      return MoveOutcome::target_exists;
    }
    return std::unexpected(last_error());
  }
  if (::unlink(source.c_str()) != 0) {
    // Saved before the second unlink, which may overwrite errno.
    const std::error_code error = last_error();
    if (::unlink(target.c_str()) != 0) {
      log::warn(log_target, "moved file left under two names",
                {{"source", source.string()}, {"target", target.string()}});
    }
    return std::unexpected(error);
  }
  return MoveOutcome::moved;
}

std::expected<MoveOutcome, std::error_code> rename_no_replace(const std::filesystem::path& source,
                                                              const std::filesystem::path& target) {
  if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
    return MoveOutcome::moved;
  }
  switch (errno) {
    case EEXIST:
      return MoveOutcome::target_exists;
    case EINVAL:  // the file system does not know the flag
    case ENOSYS:  // the kernel lacks renameat2
    case EOPNOTSUPP:
      return link_then_unlink(source, target);
    default:
      return std::unexpected(last_error());
  }
}

std::expected<void, std::error_code> rename_replace(const std::filesystem::path& source,
                                                    const std::filesystem::path& target) {
  if (::rename(source.c_str(), target.c_str()) != 0) {
    return std::unexpected(last_error());
  }
  return {};
}

std::expected<std::uint64_t, std::error_code> available_bytes(const std::filesystem::path& folder) {
  struct statvfs info {};
  for (;;) {
    if (::statvfs(folder.c_str(), &info) == 0) {
      break;
    }
    if (errno != EINTR) {
      return std::unexpected(last_error());
    }
  }
  // f_bavail counts in units of f_frsize; f_bsize steps in when that field is 0.
  const std::uint64_t unit = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
  const std::uint64_t blocks = info.f_bavail;
  // Saturates instead of wrapping: with a unit of 4096, any count above 2^52 - 1 gives the
  // maximum.
  if (unit != 0 && blocks > std::numeric_limits<std::uint64_t>::max() / unit) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  return blocks * unit;
}

}  // namespace nuvex::engine::storage::detail
