#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace nuvex::video::process {

// Cuts the bytes of a pipe, in whatever chunks they come, into lines at each line feed. A line is
// handed on without its line feed (a carriage return before it stays) and as bytes: decoding is
// the caller's. With a limit, a longer line is handed on in pieces of the limit, so no more than
// one piece of what the tool writes is kept in memory.
class LineSplitter {
 public:
  using LineSink = std::function<void(std::string_view line)>;

  explicit LineSplitter(std::size_t max_line = std::string::npos) : max_line_(max_line) {}

  void feed(std::string_view chunk, const LineSink& sink);
  // The last line when it had no line feed; nothing when the bytes ended with one.
  void finish(const LineSink& sink);

 private:
  std::size_t max_line_;
  std::string partial_;
};

}  // namespace nuvex::video::process
