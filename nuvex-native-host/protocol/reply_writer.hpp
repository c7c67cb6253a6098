#pragma once

#include <expected>
#include <mutex>
#include <string>
#include <string_view>

#include "nuvex-native-host/protocol/frame.hpp"

// The one writer of reply frames: it owns the frame descriptor, and the reply lock around it
// keeps frames from several threads from interleaving.
namespace nuvex::native_host::protocol {

class ReplyWriter {
 public:
  // Takes ownership of `fd` (closed with the writer).
  explicit ReplyWriter(int fd) : fd_(fd) {}
  ~ReplyWriter();
  ReplyWriter(const ReplyWriter&) = delete;
  ReplyWriter& operator=(const ReplyWriter&) = delete;

  // Writes one frame under the reply lock.
  std::expected<void, FrameError> write(std::string_view payload);

  // Waits for the reply lock (so a frame being written comes out whole) and ends the process
  // with `status` while holding it: no later frame is started.
  [[noreturn]] void exit_process(int status);

 private:
  std::mutex mutex_;  // the reply lock
  int fd_;
};

// Moves standard output out of the way of the frames: duplicates fd 1 to a private descriptor
// (close-on-exec) for the frames, then points fd 1 at /dev/null, so no library output reaches
// the browser. Returns the frame descriptor, or the system's text of the failure.
std::expected<int, std::string> claim_frame_output();

}  // namespace nuvex::native_host::protocol
