/*
 * Supplies the table that forwards each file operation to the operating system.
 */
#include "nuvex-base/platform/detail/file_calls.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace nuvex::platform::detail {

const FileCalls& system_file_calls() {
  // Built once and alive until the program ends, so callers may keep the reference. The lambdas
  // capture nothing and therefore convert to plain function pointers.
  static const FileCalls calls{
      .open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
      .write = [](int fd, const void* data, std::size_t size) { return ::write(fd, data, size); },
      .fsync = [](int fd) { return ::fsync(fd); },
      .close = [](int fd) { return ::close(fd); },
      .rename = [](const char* from, const char* to) { return ::rename(from, to); },
      .unlink = [](const char* path) { return ::unlink(path); },
  };
  return calls;
}

}  // namespace nuvex::platform::detail
