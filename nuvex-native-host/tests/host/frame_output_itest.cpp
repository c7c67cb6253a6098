#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "nuvex-native-host/protocol/reply_writer.hpp"
#include "support/forked_child.hpp"

namespace nuvex::native_host::protocol {
namespace {

using host::testing::ForkedChild;
using host::testing::wait_readable;

// A child whose standard output is a pipe claims it for frames, then prints to standard output
// the way a library might: only the frame reaches the pipe.
TEST(ClaimFrameOutput, OtherOutputNeverReachesTheFrames) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  ForkedChild child([&] {
    if (::dup2(fds[1], STDOUT_FILENO) < 0) return 3;
    ::close(fds[0]);
    ::close(fds[1]);
    auto frames = claim_frame_output();
    if (!frames) return 4;
    std::printf("noise from a library\n");
    std::fflush(stdout);
    [[maybe_unused]] auto n = ::write(STDOUT_FILENO, "more noise", 10);
    ReplyWriter writer(*frames);
    return writer.write("{}") ? 0 : 5;
  });
  ::close(fds[1]);
  ASSERT_EQ(child.wait(std::chrono::seconds(30)), 0);
  std::string out;
  char buffer[256];
  while (wait_readable(fds[0], std::chrono::seconds(30))) {
    auto n = ::read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  EXPECT_EQ(out, std::string("\x02\x00\x00\x00{}", 6));
}

}  // namespace
}  // namespace nuvex::native_host::protocol
