#include "nuvex-native-host/protocol/reply_writer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace nuvex::native_host::protocol {

ReplyWriter::~ReplyWriter() {
  if (fd_ >= 0) ::close(fd_);
}

std::expected<void, FrameError> ReplyWriter::write(std::string_view payload) {
  std::lock_guard lock(mutex_);
  return write_frame(fd_, payload);
}

void ReplyWriter::exit_process(int status) {
  mutex_.lock();  // never released: the process ends here
  ::_exit(status);
}

std::expected<int, std::string> claim_frame_output() {
  int frames = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (frames < 0) return std::unexpected(std::string(std::strerror(errno)));
  int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0 || ::dup2(null, STDOUT_FILENO) < 0) {
    std::string cause = std::strerror(errno);
    if (null >= 0) ::close(null);
    ::close(frames);
    return std::unexpected(cause);
  }
  ::close(null);
  return frames;
}

}  // namespace nuvex::native_host::protocol
