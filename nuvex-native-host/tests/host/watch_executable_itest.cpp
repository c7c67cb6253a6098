/*
 * Runs the executable watcher in a forked child and changes the watched file from the parent. Two
 * pipes lead back from the child: `checks` carries one byte for each check of the watcher,
 * `frames` carries a reply. The tests wait on these bytes and on the child's end, so their order
 * of steps does not rest on sleeps.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "nuvex-native-host/host/watch_executable.hpp"
#include "nuvex-native-host/protocol/reply_writer.hpp"
#include "support/forked_child.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::native_host::host {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ForkedChild;
using testing::wait_readable;

constexpr auto kBound = 30s;

struct Pipe {
  Pipe() { EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0); }
  ~Pipe() {
    close_read();
    close_write();
  }
  void close_read() {
    if (fds[0] >= 0) ::close(fds[0]);
    // The -1 keeps the destructor from closing the number again, when it might already belong to
    // another file.
    fds[0] = -1;
  }
  void close_write() {
    if (fds[1] >= 0) ::close(fds[1]);
    fds[1] = -1;
  }
  int read_end() const { return fds[0]; }
  int write_end() const { return fds[1]; }
  int fds[2] = {-1, -1};
};

// A host program's copy, watched by a child process with a short interval. Each check of the
// watcher sends one byte to `checks`: 'u' unchanged, 'c' changed.
class WatchedProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    program = dir / "vandu-native-host";
    // The tests never run this copy; it is a file the watcher can look at and the test can
    // replace.
    fs::copy_file("/bin/true", program);
  }

  // Starts the watcher in a child, then lets the child write `frame_bytes` bytes as one reply
  // frame when not zero, and wait for its end.
  std::unique_ptr<ForkedChild> start(std::size_t frame_bytes) {
    auto child = std::make_unique<ForkedChild>([this, frame_bytes] {
      ::setenv("NUVEX_DATA_DIR", (dir / "data").c_str(), 1);
      // After the fork both processes hold all four pipe ends, so each side closes the ones it
      // does not use.
      frames.close_read();
      checks.close_read();
      auto writer = std::make_shared<protocol::ReplyWriter>(frames.write_end());
      const int check_fd = checks.write_end();
      WatchOptions options{10ms, [check_fd](bool changed) {
                             char c = changed ? 'c' : 'u';
                             [[maybe_unused]] auto n = ::write(check_fd, &c, 1);
                           }};
      // 3 and 4 mark a failed start and a failed write. The body itself never returns 0, so a
      // status of 0 must come from the watcher ending the process.
      if (!watch_executable(program, writer, options)) return 3;
      if (frame_bytes > 0 && !writer->write(std::string(frame_bytes, 'f'))) return 4;
      for (;;) ::pause();
    });
    // If the parent kept its write ends, its reads would never see the end of the stream once the
    // child is gone.
    frames.close_write();
    checks.close_write();
    return child;
  }

  // Reads checks until one with `want`; whether it came within the bound.
  bool wait_check(char want) {
    // Other bytes are skipped, so earlier 'u' checks do not hide a later 'c'. When the child has
    // ended, read gives 0 and the wait fails at once.
    for (;;) {
      if (!wait_readable(checks.read_end(), kBound)) return false;
      char c = 0;
      if (::read(checks.read_end(), &c, 1) != 1) return false;
      if (c == want) return true;
    }
  }

  // A new program file renamed over the old one, as a package upgrade does.
  void replace_program() {
    // The temporary stream is closed at the end of this statement, so the content is complete
    // before the rename. Both names are in one folder, so the path switches from the old file to
    // the new in one step.
    std::ofstream(dir / "new-host", std::ios::binary) << "a newer host";
    fs::rename(dir / "new-host", program);
  }

  std::string log_text() const {
    return nuvex::testing::fixtures::read_text_file(dir / "data" / "logs" / "native-host.log").value_or("");
  }

  nuvex::testing::fixtures::TempDir temp = *nuvex::testing::fixtures::TempDir::create("watch");
  fs::path dir = temp.path();
  fs::path program;
  Pipe frames;
  Pipe checks;
};

TEST_F(WatchedProgram, ReplacedProgramEndsTheHostWithStatusZero) {
  auto child = start(0);
  // An unchanged check proves that the watcher has already taken in the original file; replacing
  // it earlier could make the new file the one it compares with.
  ASSERT_TRUE(wait_check('u')) << "the watcher runs";
  replace_program();
  EXPECT_EQ(child->wait(kBound), 0);
  EXPECT_NE(log_text().find("INFO host executable was updated; exiting so the browser starts the new one\n"),
            std::string::npos);
}

TEST_F(WatchedProgram, UntouchedProgramKeepsTheHostRunning) {
  auto child = start(0);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(wait_check('u'));
  EXPECT_TRUE(child->running());
}

TEST_F(WatchedProgram, RemovedProgramCountsAsChanged) {
  auto child = start(0);
  ASSERT_TRUE(wait_check('u'));
  fs::remove(program);
  EXPECT_EQ(child->wait(kBound), 0);
}

TEST_F(WatchedProgram, AReplyBeingWrittenComesOutWholeFirst) {
  constexpr std::size_t kPayload = 1'000'000;  // far beyond a pipe's buffer: the write blocks
  auto child = start(kPayload);
  ASSERT_TRUE(wait_readable(frames.read_end(), kBound));
  // The first four bytes are the length prefix. Reading just these leaves the rest of the frame in
  // the pipe, so the child's write stays blocked.
  std::string out(4, '\0');
  ASSERT_EQ(::read(frames.read_end(), out.data(), 4), 4) << "the frame has begun";
  replace_program();
  // From here the watcher wants to exit while the writer is still busy. The child must not end
  // until the loop below has drained the pipe.
  ASSERT_TRUE(wait_check('c')) << "the watcher has seen the change while the frame is being written";
  char buffer[65536];
  for (;;) {
    ASSERT_TRUE(wait_readable(frames.read_end(), kBound));
    auto n = ::read(frames.read_end(), buffer, sizeof buffer);
    ASSERT_GE(n, 0);
    // End of stream comes when the child's write end closes, which here happens as the process
    // ends.
    if (n == 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(child->wait(kBound), 0);
  // The 4-byte prefix and the payload make 1,000,004 bytes; a shorter result would mean the exit
  // cut the reply off.
  ASSERT_EQ(out.size(), 4 + kPayload);
  std::uint32_t length = 0;
  std::memcpy(&length, out.data(), 4);
  EXPECT_EQ(length, kPayload);
  EXPECT_EQ(out.find_first_not_of('f', 4), std::string::npos);
}

TEST(WatchExecutable, UnreadableProgramStartsNoWatcher) {
  // No watcher starts and nothing is written, so a writer without a valid descriptor is enough.
  auto writer = std::make_shared<protocol::ReplyWriter>(-1);
  EXPECT_FALSE(watch_executable("vandu-native-host-that-is-not-here", writer, WatchOptions{10ms, {}}));
}

}  // namespace
}  // namespace nuvex::native_host::host
