#include <gtest/gtest.h>

#include "nuvex-engine/ftp/ftp_reply.hpp"

namespace nuvex::engine::ftp {
namespace {

std::vector<FtpReply> read_all(const std::vector<std::string_view>& lines) {
  FtpReplyReader reader;
  std::vector<FtpReply> out;
  for (auto line : lines) {
    if (auto reply = reader.take_line(line)) out.push_back(*reply);
  }
  return out;
}

TEST(FtpReplyReader, KeepsEveryLineOfAMultiLineReplyUntilItsLastLine) {
  const auto replies = read_all({"220-Welcome\r\n", "  to the server\r\n", "220-Second\r\n", "220 Ready\r\n",
                                 "331 Password?\r\n"});
  ASSERT_EQ(replies.size(), 2U);
  EXPECT_EQ(replies[0], (FtpReply{220, "220-Welcome\r\n  to the server\r\n220-Second\r\n220 Ready\r\n"}));
  EXPECT_EQ(replies[1], (FtpReply{331, "331 Password?\r\n"}));
}

TEST(FtpReplyReader, EndsAMultiLineReplyOnlyOnItsOwnCode) {
  const auto replies = read_all({"530-Too many\r\n", "421 not the end\r\n", "530 Login failed\r\n"});
  ASSERT_EQ(replies.size(), 1U);
  EXPECT_EQ(replies[0].code, 530);
  EXPECT_EQ(replies[0].text, "530-Too many\r\n421 not the end\r\n530 Login failed\r\n");
}

TEST(FtpReplyReader, IgnoresTheClientsOwnHeaderLinesAndTakesBareCodes) {
  const auto replies = read_all({"Content-Length: 12\r\n", "Accept-ranges: bytes\r\n", "200\r\n", "213 12"});
  ASSERT_EQ(replies.size(), 2U);
  EXPECT_EQ(replies[0], (FtpReply{200, "200\r\n"}));
  EXPECT_EQ(replies[1], (FtpReply{213, "213 12"}));
}

}  // namespace
}  // namespace nuvex::engine::ftp
