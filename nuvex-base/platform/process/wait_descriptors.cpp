/*
 * Gives poll loops descriptors for a child's exit and for a stop request, with an empty Fd where
 * the system provides none.
 */
#include "nuvex-base/platform/process/wait_descriptors.hpp"

#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

namespace nuvex::platform {

Fd open_pidfd(pid_t pid) {
#ifdef SYS_pidfd_open
  const long fd = ::syscall(SYS_pidfd_open, pid, 0);
  if (fd >= 0) return Fd(static_cast<int>(fd));
#endif
  (void)pid;
  return Fd();
}

StopWake::StopWake(std::stop_token stop) : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (!fd_) return;
  // `on_stop_` is declared after `fd_` and so destroyed first, which keeps the callback from
  // writing to a closed descriptor.
  on_stop_.emplace(std::move(stop), std::function<void()>([fd = fd_.get()] {
                     const std::uint64_t one = 1;
                     (void)!::write(fd, &one, sizeof one);
                   }));
}

}  // namespace nuvex::platform
