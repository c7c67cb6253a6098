#include "nuvex-base/platform/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "nuvex-base/platform/detail/atomic_file_with.hpp"

namespace nuvex::platform {
namespace {

constexpr int kMaxUniqueTries = 100;

std::error_code last_error() { return {errno, std::generic_category()}; }

// The file holds exactly `bytes` (read through no link).
bool holds_exactly(const std::filesystem::path& path, std::span<const std::byte> bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  bool same = true;
  std::size_t at = 0;
  std::byte buffer[16 * 1024];
  while (same) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      same = false;
      break;
    }
    if (n == 0) break;
    const auto count = static_cast<std::size_t>(n);
    same = at + count <= bytes.size() && std::memcmp(buffer, bytes.data() + at, count) == 0;
    at += count;
  }
  ::close(fd);
  return same && at == bytes.size();
}

std::filesystem::path unique_sibling(const std::filesystem::path& path) {
  static std::atomic<unsigned> counter{0};
  auto temp = path;
  temp += "." + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + ".tmp";
  return temp;
}

}  // namespace

std::string_view step_name(AtomicWriteStep step) {
  switch (step) {
    case AtomicWriteStep::create: return "create";
    case AtomicWriteStep::write: return "write";
    case AtomicWriteStep::flush: return "flush";
    case AtomicWriteStep::close: return "close";
    case AtomicWriteStep::rename: return "rename";
    case AtomicWriteStep::flush_folder: return "flush folder";
  }
  return "write";
}

std::string AtomicWriteError::message() const {
  std::string text = "cannot " + std::string(step_name(step)) + " " + file.string();
  if (step == AtomicWriteStep::rename) text += " to " + target.string();
  return text + ": " + code.message();
}

namespace detail {

std::expected<AtomicWriteResult, AtomicWriteError> write_file_atomic_with(const FileCalls& calls,
                                                                          const std::filesystem::path& path,
                                                                          std::span<const std::byte> bytes,
                                                                          mode_t mode,
                                                                          const AtomicWriteOptions& options) {
  if (options.skip_unchanged && holds_exactly(path, bytes)) return AtomicWriteResult::unchanged;
  auto failure = [&](AtomicWriteStep step, const std::filesystem::path& file, std::error_code code) {
    return std::unexpected(AtomicWriteError{.step = step, .file = file, .target = path, .code = code});
  };

  constexpr int kFlags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW;
  std::filesystem::path temp;
  int fd = -1;
  if (!options.temp_path.empty()) {
    temp = options.temp_path;
    fd = calls.open(temp.c_str(), kFlags | O_TRUNC, mode);
    // A stale sibling keeps its old mode through O_TRUNC: narrow it to `mode` before the first
    // byte goes in (a fresh one already is; the umask is kept).
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && (st.st_mode & 07777 & ~mode) != 0 &&
        ::fchmod(fd, st.st_mode & 07777 & mode) != 0) {
      const auto code = last_error();
      calls.close(fd);
      return failure(AtomicWriteStep::create, temp, code);
    }
  } else {
    for (int tries = 0; fd < 0 && tries < kMaxUniqueTries; ++tries) {
      temp = unique_sibling(path);
      fd = calls.open(temp.c_str(), kFlags | O_EXCL, mode);
      if (fd < 0 && errno != EEXIST) break;
    }
  }
  if (fd < 0) return failure(AtomicWriteStep::create, temp, last_error());

  auto abandon = [&](AtomicWriteStep step, std::error_code code) {
    if (fd >= 0) calls.close(fd);
    calls.unlink(temp.c_str());
    return failure(step, temp, code);
  };
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = calls.write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return abandon(AtomicWriteStep::write, n < 0 ? last_error() : std::make_error_code(std::errc::io_error));
    done += static_cast<std::size_t>(n);
  }
  if (calls.fsync(fd) != 0) return abandon(AtomicWriteStep::flush, last_error());
  const int closed = calls.close(fd);
  fd = -1;
  if (closed != 0) return abandon(AtomicWriteStep::close, last_error());
  if (calls.rename(temp.c_str(), path.c_str()) != 0) return abandon(AtomicWriteStep::rename, last_error());

  const auto folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
  const int dir = calls.open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (dir < 0) return failure(AtomicWriteStep::flush_folder, folder, last_error());
  const bool synced = calls.fsync(dir) == 0;
  const auto sync_error = last_error();
  calls.close(dir);
  if (!synced) return failure(AtomicWriteStep::flush_folder, folder, sync_error);
  return AtomicWriteResult::written;
}

}  // namespace detail

std::expected<AtomicWriteResult, AtomicWriteError> write_file_atomic(const std::filesystem::path& path,
                                                                     std::span<const std::byte> bytes, mode_t mode,
                                                                     const AtomicWriteOptions& options) {
  return detail::write_file_atomic_with(detail::system_file_calls(), path, bytes, mode, options);
}

std::expected<AtomicWriteResult, AtomicWriteError> write_file_atomic(const std::filesystem::path& path,
                                                                     std::string_view text, mode_t mode,
                                                                     const AtomicWriteOptions& options) {
  return write_file_atomic(path, std::as_bytes(std::span(text)), mode, options);
}

}  // namespace nuvex::platform
