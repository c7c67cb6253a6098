/*
 * Puts raw bytes into a pipe, runs forward_lines on the test's own thread and compares the strings
 * that reach the channel with the expected ones. The table covers cutting and decoding up to the
 * end of input; the last test covers the other way to stop, a closed receiver. Writing, forwarding
 * and receiving take turns on one thread, so their order matters.
 */
#include "nuvex-video/process/forward_lines.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

namespace nuvex::video::process {
namespace {

struct LinesCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }

class ForwardLines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(ForwardLines, SendsEachLine) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  platform::Fd read_end(ends[0]);
  const auto& bytes = GetParam().bytes;
  // Nothing reads yet, so a row has to fit in the pipe's buffer or this write would block; the
  // longest is 10006 bytes. The write end must close before forwarding starts, or the end of input
  // would not come.
  ASSERT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(ends[1]);
  auto [sender, receiver] = concurrency::make_channel<std::string>();
  forward_lines(std::move(read_end), std::move(sender));
  std::vector<std::string> got;
  while (auto line = receiver.try_recv()) got.push_back(*line);
  EXPECT_EQ(got, GetParam().lines);
}

// Each invalid byte gives its own U+FFFD, the bytes EF BF BD. The 10000-byte line is longer than
// 8192, so its pieces must be joined.
const LinesCase kLines[] = {
    {"carriage_returns_before_the_line_feed", "abc\r\r\n", {"abc"}},
    {"empty_lines_come_through", "a\n\nb\n\r\n", {"a", "", "b", ""}},
    {"last_line_without_line_feed", "one\ntwo", {"one", "two"}},
    {"invalid_utf8_becomes_replacement", "bad \xff\xfe end\n", {"bad \xEF\xBF\xBD\xEF\xBF\xBD end"}},
    {"line_across_the_8_kib_buffer", std::string(10000, 'x') + "\nnext\n", {std::string(10000, 'x'), "next"}},
};
INSTANTIATE_TEST_SUITE_P(Rows, ForwardLines, ::testing::ValuesIn(kLines),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ForwardLinesEnd, StopsWhenTheReceiverHasGone) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  platform::Fd read_end(ends[0]);
  ASSERT_EQ(::write(ends[1], "a\nb\n", 4), 4);
  auto [sender, receiver] = concurrency::make_channel<std::string>();
  receiver.close();
  // The write end stays open: only the gone receiver can end this.
  forward_lines(std::move(read_end), std::move(sender));
  ::close(ends[1]);
}

}  // namespace
}  // namespace nuvex::video::process
