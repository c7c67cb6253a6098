#pragma once

#include <sys/resource.h>

namespace nuvex::engine::storage::testing {

// Lowers the process's file-size limit (RLIMIT_FSIZE) while it lives, with SIGXFSZ ignored, so
// growing a file past the limit fails with EFBIG like a volume that refuses the length.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*old_handler_)(int) = nullptr;
};

}  // namespace nuvex::engine::storage::testing
