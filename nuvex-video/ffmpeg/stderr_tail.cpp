/*
 * Reads the error pipe block by block, cuts it into lines and keeps the last ones. The splitter's
 * sink passes lines to the tail, which filters and counts them. The text is joined once, after the
 * pipe has ended.
 */
#include "nuvex-video/ffmpeg/stderr_tail.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "nuvex-base/text/utf8.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "nuvex-video/process/line_splitter.hpp"

namespace nuvex::video::ffmpeg {
namespace {
constexpr std::size_t kTailReadBuffer = 8192;
// A longer line is kept in pieces of this size, so the tail's memory stays bounded.
constexpr std::size_t kMaxLine = 65536;
}  // namespace

void ErrorTail::add_line(std::string_view bytes) {
  if (!bytes.empty() && bytes.back() == '\r') bytes.remove_suffix(1);
  std::string line = text::to_valid_utf8(bytes);
  // Blank lines go before the count, so they never push out a real message.
  if (text::trim(line).empty()) return;
  lines_.push_back(std::move(line));
  if (lines_.size() > kLines) lines_.pop_front();
}

std::string ErrorTail::text() const {
  std::string joined;
  for (const auto& line : lines_) {
    // No kept line is empty, so `joined` is empty only before the first one.
    if (!joined.empty()) joined += '\n';
    joined += line;
  }
  return joined;
}

std::string collect_stderr_tail(platform::Fd pipe) {
  // This thread has nothing else to do: reads wait for data.
  const int flags = ::fcntl(pipe.get(), F_GETFL);
  // On a non-blocking pipe, a moment without data would give EAGAIN, which the loop below takes
  // for the end.
  if (flags >= 0) ::fcntl(pipe.get(), F_SETFL, flags & ~O_NONBLOCK);
  ErrorTail tail;
  process::LineSplitter splitter(kMaxLine);
  const process::LineSplitter::LineSink sink = [&tail](std::string_view line) { tail.add_line(line); };
  std::array<char, kTailReadBuffer> buffer;
  for (;;) {
    const auto n = ::read(pipe.get(), buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    splitter.feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)), sink);
  }
  splitter.finish(sink);
  return tail.text();
}

}  // namespace nuvex::video::ffmpeg
