#include "nuvex-engine/storage/file.hpp"

#include <cerrno>
#include <unistd.h>

namespace nuvex::engine::storage {

File::~File() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) {
      ::close(fd_);
    }
    fd_ = other.release();
  }
  return *this;
}

int File::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

std::error_code File::close() {
  if (fd_ < 0) {
    return {};
  }
  // Linux releases the descriptor even when close fails, so it is never retried.
  const int rc = ::close(release());
  return rc == 0 ? std::error_code{} : std::error_code(errno, std::system_category());
}

}  // namespace nuvex::engine::storage
