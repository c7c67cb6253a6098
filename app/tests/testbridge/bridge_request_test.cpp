/*
 * Covers the plain functions the test bridge relies on before any connection is accepted:
 * splitting a request target, making and comparing tokens, and reading the listening address from
 * the command line.
 */
#include <gtest/gtest.h>

#include "app/testbridge/bridge_request.hpp"
#include "app/testbridge/test_bridge.hpp"

namespace nuvex::app::testbridge {
namespace {

TEST(BridgeTarget, SplitsThePathAndDecodesTheQuery) {
  auto target = parse_target("/bridge?label=progress-a%2Db&token=ab+c&label=second#frag");
  EXPECT_EQ(target.path, "/bridge");
  EXPECT_EQ(target.query["label"], "progress-a-b") << "the first value wins";
  EXPECT_EQ(target.query["token"], "ab c");
  EXPECT_EQ(parse_target("/index.html").path, "/index.html");
  EXPECT_TRUE(parse_target("/x?").query.empty());
  EXPECT_EQ(parse_target("/x?a=%zz").query["a"], "%zz") << "a bad escape stays";
}

TEST(BridgeToken, IsNewEachTimeAndComparedWhole) {
  std::string token = new_bridge_token();
  EXPECT_EQ(token.size(), 32U);
  EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(new_bridge_token(), token);
  EXPECT_TRUE(same_token(token, token));
  // A prefix of 31 characters and an extension to 33 both fail, so the length has to match as
  // well.
  EXPECT_FALSE(same_token(token.substr(0, 31), token));
  EXPECT_FALSE(same_token(token + "0", token));
  EXPECT_FALSE(same_token("", ""));
  std::string other = token;
  // Swaps in a digit that is sure to differ, keeping the length, so only the last character can
  // cause the refusal.
  other.back() = other.back() == '0' ? '1' : '0';
  EXPECT_FALSE(same_token(other, token));
}

TEST(TestBridgeFlag, GivesTheAddressAndSplitsIt) {
  EXPECT_EQ(test_bridge_flag({"vandu", "--test-bridge=127.0.0.1:0"}), "127.0.0.1:0");
  EXPECT_EQ(test_bridge_flag({"vandu", "--background"}), std::nullopt);
  auto split = split_address("127.0.0.1:8080");
  ASSERT_TRUE(split.has_value());
  EXPECT_EQ(split->first, "127.0.0.1");
  EXPECT_EQ(split->second, 8080);
  EXPECT_EQ(split_address("[::1]:0")->first, "::1");
  // 65536 is one past the largest port, and "8a" shows that the port must be numeric to its end.
  for (const char* bad : {"127.0.0.1", "127.0.0.1:", ":80", "127.0.0.1:65536", "127.0.0.1:8a"}) {
    EXPECT_FALSE(split_address(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace nuvex::app::testbridge
