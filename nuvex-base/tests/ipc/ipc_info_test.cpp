/*
 * Checks how an IpcInfo record is read from JSON text, read from a parsed tree and written back.
 * Each table row gives a text and either an empty message, for a read that must yield one fixed
 * record, or the exact error with its position.
 */
#include <gtest/gtest.h>

#include <string>

#include "nuvex-base/json/records.hpp"
#include "nuvex-base/ipc/ipc_info.hpp"

namespace nuvex::ipc {
namespace {

// Its 64 characters are part of the columns in the expected messages, so another length would
// shift those that lie behind the token.
const std::string token(64, 'a');

struct IpcCase {
  const char* name;
  std::string text;
  std::string message;  // empty: reads as port 8123, pid 42, version "1.0.9"
};

void PrintTo(const IpcCase& c, std::ostream* os) { *os << c.name; }

class IpcInfoRead : public ::testing::TestWithParam<IpcCase> {};

TEST_P(IpcInfoRead, FromText) {
  const auto& c = GetParam();
  auto r = json::read_text<IpcInfo>(c.text);
  if (c.message.empty()) {
    ASSERT_TRUE(r.has_value()) << r.error().message();
    EXPECT_EQ(*r, (IpcInfo{8123, token, 42, "1.0.9"}));
  } else {
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(), c.message);
  }
}

// In "no_pid" the opening brace, port and token take columns 1 to 87 and the version ends at 105,
// so the missing field is reported at the closing brace, 106. A repeated port is refused at the
// colon after the second key, column 20. The array form needs exactly four elements in field
// order.
INSTANTIATE_TEST_SUITE_P(
    Cases, IpcInfoRead,
    ::testing::Values(
        IpcCase{"four_keys_and_an_unknown_array", R"({"port":8123,"token":")" + token + R"(","extra":[1,[2]],"pid":42,"version":"1.0.9"})", ""},
        IpcCase{"port_twice", R"({"port":8123,"port":8124,"token":")" + token + R"(","pid":42,"version":"1.0.9"})",
                "duplicate field `port` at line 1 column 20"},
        IpcCase{"no_pid", R"({"port":8123,"token":")" + token + R"(","version":"1.0.9"})", "missing field `pid` at line 1 column 106"},
        IpcCase{"port_70000", R"({"port":70000,"token":")" + token + R"(","pid":42,"version":"1.0.9"})",
                "invalid value: integer `70000`, expected u16 at line 1 column 13"},
        IpcCase{"array_of_four", R"([8123,")" + token + R"(",42,"1.0.9"])", ""},
        IpcCase{"array_of_five", R"([8123,")" + token + R"(",42,"1.0.9",true])", "trailing characters at line 1 column 85"},
        IpcCase{"array_of_three", R"([8123,")" + token + R"(",42])", "invalid length 3, expected struct IpcInfo with 4 elements at line 1 column 76"}));

// The tree holds one value per key, so the repeat is settled in parse() and the record reader sees
// only 8123. Read straight from text, a repeated port is an error.
TEST(IpcInfoTree, RepeatedPortKeepsTheLaterValue) {
  auto tree = json::parse(R"({"port":1,"token":")" + token + R"(","pid":42,"version":"1.0.9","port":8123})");
  ASSERT_TRUE(tree.has_value());
  auto r = json::read_value<IpcInfo>(*tree);
  ASSERT_TRUE(r.has_value()) << r.error().message();
  EXPECT_EQ(r->port, 8123);
}

TEST(IpcInfoWrite, PrettyTextInKeyOrderWithoutFinalLineBreak) {
  auto text = json::write_pretty_text(IpcInfo{8123, token, 42, "1.0.9"});
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, "{\n  \"port\": 8123,\n  \"token\": \"" + token + "\",\n  \"pid\": 42,\n  \"version\": \"1.0.9\"\n}");
}

}  // namespace
}  // namespace nuvex::ipc
