/*
 * Takes a non-blocking flock on a file and ties it to an object that owns the descriptor. The lock
 * belongs to the open file, so closing the descriptor in the destructor or on move assignment is
 * what releases it. A taker that succeeds writes its process id into the file, and one that is
 * refused reads that id back for its message.
 */
#include "nuvex-base/platform/folder_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace nuvex::platform {
namespace {

std::string system_error_text(int error) { return std::strerror(error); }

// The holder's process id as it wrote it (digits only), or empty.
std::string holder_of(int fd) {
  char text[32] = {};
  // One byte stays free, and the digits end at the newline that take() writes. A holder that has
  // truncated the file but not yet written gives an empty id, hence "another process".
  const ssize_t n = pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return {};
  std::string id;
  for (ssize_t i = 0; i < n && text[i] >= '0' && text[i] <= '9'; ++i) id.push_back(text[i]);
  return id;
}

}  // namespace

FolderLock::~FolderLock() {
  if (fd_ >= 0) close(fd_);
}

FolderLock::FolderLock(FolderLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

std::expected<FolderLock, FolderLock::Refusal> FolderLock::take(const std::filesystem::path& file) {
  // O_CLOEXEC matters here: a program started by this process would otherwise share the open file
  // and keep the lock after this object closes it.
  const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return std::unexpected(Refusal{Why::failed, "cannot lock " + file.string() + ": " + system_error_text(errno)});
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved at once, because the pread and close below may overwrite errno.
    const int error = errno;
    Refusal refusal;
    if (error == EWOULDBLOCK) {
      const std::string holder = holder_of(fd);
      refusal = Refusal{Why::held_elsewhere, holder.empty() ? "another process" : "process " + holder};
    } else {
      const bool unsupported = error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
      refusal = Refusal{unsupported ? Why::unsupported : Why::failed,
                        "cannot lock " + file.string() + ": " + system_error_text(error)};
    }
    close(fd);
    return std::unexpected(std::move(refusal));
  }
  // The holder's id, for the message a later taker shows; a failure here leaves the lock held.
  const std::string id = std::to_string(getpid()) + "\n";
  if (ftruncate(fd, 0) == 0) (void)!pwrite(fd, id.data(), id.size(), 0);
  return FolderLock(fd);
}

}  // namespace nuvex::platform
