/*
 * Lowers the limit and ignores the signal on construction, then restores the limit first and the
 * old handler last.
 */
#include "nuvex-engine/tests/storage/support/file_size_limit.hpp"

#include <csignal>

namespace nuvex::engine::storage::testing {

FileSizeLimit::FileSizeLimit(rlim_t limit) {
  old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
  ::getrlimit(RLIMIT_FSIZE, &old_);
  rlimit lowered = old_;
  // Only the soft limit changes; with the hard limit kept, an unprivileged process can raise it
  // again.
  lowered.rlim_cur = limit;
  ::setrlimit(RLIMIT_FSIZE, &lowered);
}

FileSizeLimit::~FileSizeLimit() {
  ::setrlimit(RLIMIT_FSIZE, &old_);
  std::signal(SIGXFSZ, old_handler_);
}

}  // namespace nuvex::engine::storage::testing
