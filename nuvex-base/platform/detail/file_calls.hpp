#pragma once

#include <sys/types.h>

#include <cstddef>

namespace nuvex::platform::detail {

// The system calls `write_file_atomic` makes, as a table, so a test can fail each step in turn.
// Each returns what the system call returns and sets errno the same way.
struct FileCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*write)(int fd, const void* data, std::size_t size);
  int (*fsync)(int fd);
  int (*close)(int fd);
  int (*rename)(const char* from, const char* to);
  int (*unlink)(const char* path);
};

// The real ones.
const FileCalls& system_file_calls();

}  // namespace nuvex::platform::detail
