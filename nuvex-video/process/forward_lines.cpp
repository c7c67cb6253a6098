/*
 * Reads a pipe in blocking mode, cuts the bytes into lines with a LineSplitter and sends each as
 * valid UTF-8 text over a channel. One flag, cleared by the first failed send, ends the loop. The
 * spawning variant moves the pipe and sender into a detached thread, so both are released when
 * that thread's loop is over.
 */
#include "nuvex-video/process/forward_lines.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "nuvex-base/text/utf8.hpp"
#include "nuvex-video/process/line_splitter.hpp"

namespace nuvex::video::process {
namespace {

constexpr std::size_t kLineBuffer = 8192;
constexpr std::string_view kForwardTarget = "nuvex_video::process";

// False when the receiver has gone.
bool send_line(const concurrency::Sender<std::string>& lines, std::string_view bytes) {
  while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r')) bytes.remove_suffix(1);
  return lines.send(text::to_valid_utf8(bytes)).has_value();
}

}  // namespace

void forward_lines(platform::Fd pipe, concurrency::Sender<std::string> lines) {
  // Reads wait for data here: the thread has nothing else to do.
  const int flags = ::fcntl(pipe.get(), F_GETFL);
  // With O_NONBLOCK left on, a read of an empty pipe would fail with EAGAIN, which the loop below
  // takes for the end.
  if (flags >= 0) ::fcntl(pipe.get(), F_SETFL, flags & ~O_NONBLOCK);
  std::array<char, kLineBuffer> buffer;
  LineSplitter splitter;
  bool receiving = true;
  const LineSplitter::LineSink sink = [&](std::string_view line) {
    // Once a send has failed, the remaining lines of the same chunk and the one from finish are
    // dropped here.
    if (receiving) receiving = send_line(lines, line);
  };
  while (receiving) {
    const auto n = ::read(pipe.get(), buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    splitter.feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)), sink);
  }
  splitter.finish(sink);
}

std::expected<concurrency::TaskResult<void>, concurrency::TaskFailure> spawn_forward_lines(
    std::string thread_name, platform::Fd pipe, concurrency::Sender<std::string> lines) {
  return concurrency::spawn_detached(std::move(thread_name), kForwardTarget,
                                     [pipe = std::move(pipe), lines = std::move(lines)]() mutable {
                                       forward_lines(std::move(pipe), std::move(lines));
                                     });
}

}  // namespace nuvex::video::process
