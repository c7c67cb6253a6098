#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "nuvex-base/platform/process/spawn.hpp"

namespace nuvex::video::ffmpeg {

// The last lines of ffmpeg's standard error that hold more than white space, for the message of
// a failed run.
class ErrorTail {
 public:
  static constexpr std::size_t kLines = 20;

  // One line as read, without its line feed; a carriage return before the line feed goes too.
  // Invalid UTF-8 becomes U+FFFD (ffmpeg echoes file names and tags, which need not be UTF-8).
  void add_line(std::string_view bytes);
  // The kept lines in their order, joined with "\n".
  std::string text() const;

 private:
  std::deque<std::string> lines_;
};

// Reads the pipe to its end (or a read error) and gives its tail. Every byte is read, whatever it
// holds, so the writer never blocks on a full pipe.
std::string collect_stderr_tail(platform::Fd pipe);

}  // namespace nuvex::video::ffmpeg
