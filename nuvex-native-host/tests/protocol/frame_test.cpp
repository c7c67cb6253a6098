/*
 * Checks the framing of messages: a four-byte little-endian length, then the payload. Most reads
 * and writes go through a temporary file, whose position and size show exactly how many bytes were
 * used. Where the system call itself must misbehave, the tests pass a function in place of the
 * descriptor and so produce interruptions, short transfers and errors on demand. Reading and
 * writing have different size limits, and each is tested on both sides of its edge.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "nuvex-native-host/protocol/frame.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::native_host::protocol {
namespace {

// Built from a list because a string made from a literal would stop at the first zero byte, and
// length prefixes are full of them.
std::string bytes(std::initializer_list<std::uint8_t> list) { return std::string(list.begin(), list.end()); }

// A temporary file holding `content`, open for reading at its start.
class StreamFile {
 public:
  // `path_` is built from `dir_`, so the order of the members matters. The content is written and
  // closed before the file is opened; it is opened for both directions so that the write tests can
  // use it too.
  explicit StreamFile(const std::string& content)
      : dir_(*nuvex::testing::fixtures::TempDir::create("frame")), path_(dir_ / "stream") {
    std::ofstream(path_, std::ios::binary) << content;
    fd_ = ::open(path_.c_str(), O_RDWR);
  }
  ~StreamFile() { ::close(fd_); }
  int fd() const { return fd_; }
  // Moving by 0 from the current place changes nothing and returns the offset.
  off_t position() const { return ::lseek(fd_, 0, SEEK_CUR); }
  std::uintmax_t size() const { return std::filesystem::file_size(path_); }

 private:
  nuvex::testing::fixtures::TempDir dir_;
  std::filesystem::path path_;
  int fd_ = -1;
};

// `end` is a stream that stops between two frames, `truncated` one that stops inside a frame.
enum class Outcome { payload, end, too_large, truncated };

struct ReadCase {
  const char* name;
  std::string stream;
  Outcome outcome;
  std::uint64_t number;  // payload size, or the refused length
  off_t position_after;  // where the stream stands afterwards
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadFrame : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadFrame, GivesThePayloadEndOrFault) {
  const auto& c = GetParam();
  StreamFile file(c.stream);
  // The result has two layers: the outer one tells success from a fault, the inner one a payload
  // from the end of input. An empty payload therefore still has an inner value.
  auto r = read_frame(file.fd());
  switch (c.outcome) {
    case Outcome::payload:
      ASSERT_TRUE(r.has_value()) << r.error().message();
      ASSERT_TRUE(r->has_value());
      EXPECT_EQ((*r)->size(), c.number);
      break;
    case Outcome::end:
      ASSERT_TRUE(r.has_value()) << r.error().message();
      EXPECT_FALSE(r->has_value());
      break;
    case Outcome::too_large:
      ASSERT_FALSE(r.has_value());
      ASSERT_TRUE(std::holds_alternative<FrameTooLarge>(r.error().what));
      EXPECT_EQ(std::get<FrameTooLarge>(r.error().what).length, c.number);
      EXPECT_EQ(r.error().message(), "frame of " + std::to_string(c.number) + " bytes exceeds the limit");
      break;
    case Outcome::truncated:
      ASSERT_FALSE(r.has_value());
      EXPECT_TRUE(std::holds_alternative<FrameTruncated>(r.error().what));
      EXPECT_EQ(r.error().message(), "stream ended in the middle of a frame");
      break;
  }
  // The position shows what was consumed: a refused frame stops at 4, right after its length.
  EXPECT_EQ(file.position(), c.position_after);
}

// The last length byte counts 16,777,216 each, so 4 of them make 67,108,864, the largest size
// accepted. The second stream asks for one byte more.
const std::string kLargest = bytes({0x00, 0x00, 0x00, 0x04}) + std::string(67'108'864, 'x');
const std::string kTooLarge = bytes({0x01, 0x00, 0x00, 0x04}) + std::string(16, 'x');

// Two length bytes and then the end is a truncated frame, not a clean end, because the frame had
// begun. A length of 10 with 9 bytes behind it is read up to offset 13 before the missing byte is
// noticed.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReadFrame,
    ::testing::Values(ReadCase{"EmptyStreamIsEnd", "", Outcome::end, 0, 0},
                      ReadCase{"ZeroLengthIsEmptyPayload", bytes({0, 0, 0, 0}), Outcome::payload, 0, 4},
                      ReadCase{"LittleEndianFour", bytes({4, 0, 0, 0}) + "abcd", Outcome::payload, 4, 8},
                      ReadCase{"LargestAcceptedIsReadInFull", kLargest, Outcome::payload, 67'108'864, 67'108'868},
                      ReadCase{"OneOverTheLimitLeavesThePayloadUnread", kTooLarge, Outcome::too_large, 67'108'865, 4},
                      ReadCase{"TwoLengthBytesThenEnd", bytes({4, 0}), Outcome::truncated, 0, 2},
                      ReadCase{"PayloadShortByOne", bytes({10, 0, 0, 0}) + std::string(9, 'y'), Outcome::truncated, 0, 13}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadFrame, EndRightAfterAFrameIsEndOfInput) {
  StreamFile file(bytes({2, 0, 0, 0}) + "{}");
  auto first = read_frame(file.fd());
  ASSERT_TRUE(first && first->has_value());
  EXPECT_EQ(**first, "{}");
  auto second = read_frame(file.fd());
  ASSERT_TRUE(second.has_value());
  EXPECT_FALSE(second->has_value());
}

// A stream that hands out one byte per call and is interrupted before every byte.
TEST(ReadFrame, RepeatsInterruptedAndShortReads) {
  const std::string stream = bytes({5, 0, 0, 0}) + "hello";
  std::size_t at = 0;
  bool interrupt = true;
  ReadSome read_some = [&](char* out, std::size_t size) -> std::expected<std::size_t, int> {
    // The flag starts as true and is flipped first, so the first call fails with EINTR and the
    // second gives a byte. The 9 bytes of the stream need 18 calls.
    interrupt = !interrupt;
    if (!interrupt) return std::unexpected(EINTR);
    if (at == stream.size() || size == 0) return 0;
    *out = stream[at++];
    return 1;
  };
  auto r = read_frame(read_some);
  ASSERT_TRUE(r && r->has_value());
  EXPECT_EQ(**r, "hello");
}

TEST(ReadFrame, AReadFailureIsIo) {
  // Unlike EINTR, EIO must not be retried: this function fails on every call, so a retry would
  // never end.
  ReadSome read_some = [](char*, std::size_t) -> std::expected<std::size_t, int> { return std::unexpected(EIO); };
  auto r = read_frame(read_some);
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().message().starts_with("i/o error: ")) << r.error().message();
}

TEST(WriteFrame, WritesTheLargestReplyWithItsLength) {
  StreamFile file("");
  const std::string payload(1'048'575, 'r');
  ASSERT_TRUE(write_frame(file.fd(), payload).has_value());
  // 1,048,575 payload bytes and the 4-byte length. The write leaves the position at the end, so
  // the file is rewound before it is read back.
  EXPECT_EQ(file.size(), 1'048'579u);
  ::lseek(file.fd(), 0, SEEK_SET);
  auto back = read_frame(file.fd());
  ASSERT_TRUE(back && back->has_value());
  EXPECT_EQ(**back, payload);
}

// One byte more than the largest reply is refused before the length goes out; a prefix without its
// payload would leave the reader out of step.
TEST(WriteFrame, RefusesOneMebibyteWithNothingWritten) {
  StreamFile file("");
  auto r = write_frame(file.fd(), std::string(1'048'576, 'r'));
  ASSERT_FALSE(r.has_value());
  ASSERT_TRUE(std::holds_alternative<FrameTooLarge>(r.error().what));
  EXPECT_EQ(std::get<FrameTooLarge>(r.error().what).length, 1'048'576u);
  EXPECT_EQ(file.size(), 0u);
}

TEST(WriteFrame, ContinuesInterruptedAndShortWrites) {
  std::string out;
  bool interrupt = false;
  WriteSome write_some = [&](const char* data, std::size_t size) -> std::expected<std::size_t, int> {
    interrupt = !interrupt;
    if (interrupt) return std::unexpected(EINTR);
    // At most 3 bytes are taken per call, so even the 4-byte length cannot go out in one piece,
    // and the writer must go on from where the last call stopped.
    std::size_t n = std::min<std::size_t>(size, 3);
    out.append(data, n);
    return n;
  };
  ASSERT_TRUE(write_frame(write_some, "{\"ok\":true}").has_value());
  EXPECT_EQ(out, bytes({11, 0, 0, 0}) + "{\"ok\":true}");
}

TEST(WriteFrame, AWriteFailureIsIo) {
  WriteSome write_some = [](const char*, std::size_t) -> std::expected<std::size_t, int> {
    return std::unexpected(EPIPE);
  };
  auto r = write_frame(write_some, "{}");
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(std::holds_alternative<FrameIo>(r.error().what));
}

}  // namespace
}  // namespace nuvex::native_host::protocol
