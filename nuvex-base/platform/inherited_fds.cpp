/*
 * Adds close-on-exec to one descriptor, keeping its other flags, or to all from 3 up in one system
 * call.
 */
#include "nuvex-base/platform/inherited_fds.hpp"

#include <fcntl.h>
#include <linux/close_range.h>
#include <unistd.h>

namespace nuvex::platform {

void keep_from_children(int fd) {
  const int flags = ::fcntl(fd, F_GETFD);
  if (flags >= 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
}

void close_inherited_at_exec() noexcept {
  (void)::close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC);
}

}  // namespace nuvex::platform
