#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "nuvex-engine/tests/transfer/support/fetch_tool.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/launchers/child_process.hpp"
#include "testing/launchers/ports.hpp"

// The programs as a user runs them: vandu-fetch (in both of its modes) and vandu-records give the
// same reason for the same bad address, and the two modes of vandu-fetch treat a refused
// connection alike (retried by the rule, each retry told).
namespace nuvex::engine::transfer {
namespace {

namespace fs = std::filesystem;
namespace fixtures = nuvex::testing::fixtures;
namespace launchers = nuvex::testing::launchers;

const fs::path kRecords = fs::path(VANDU_BINARY_DIR) / "tools/vandu-records/vandu-records";

// The modes of vandu-fetch: the segmented transfer, and the probe and one request of --one-piece.
const std::vector<std::vector<std::string>> kModes = {{}, {"--one-piece"}};

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

struct BadAddress {
  const char* name;
  const char* address;
  const char* reason;  // what vandu-records prints
};

void PrintTo(const BadAddress& c, std::ostream* os) { *os << c.name; }

class ToolTexts : public ::testing::TestWithParam<BadAddress> {};

TEST_P(ToolTexts, BothProgramsGiveTheSameReason) {
  const BadAddress& c = GetParam();
  if (!fs::exists(test::fetch_tool()) || !fs::exists(kRecords)) GTEST_SKIP() << "vandu-fetch or vandu-records is not built";
  auto out = std::move(fixtures::TempDir::create("tool-texts").value());

  auto parsed = launchers::run_command({kRecords.string(), "url", c.address}, std::chrono::minutes(1));
  ASSERT_TRUE(parsed.has_value()) << parsed.error();
  EXPECT_EQ(parsed->exit_code, 1);
  EXPECT_EQ(first_line(parsed->err), c.reason);
  for (const auto& mode : kModes) {
    auto fetched = test::fetch(c.address, out.path(), mode);
    EXPECT_EQ(fetched.exit_code, 1) << fetched.err;
    EXPECT_EQ(first_line(fetched.err), "vandu-fetch: invalid URL: " + first_line(parsed->err)) << mode.size();
    EXPECT_EQ(fetched.err.find("secret"), std::string::npos) << fetched.err;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ToolTexts,
    ::testing::Values(BadAddress{"not_a_url", "not a url", R"(relative URL without a base: "not a url")"},
                      BadAddress{"port_out_of_range", "http://127.0.0.1:99999/f.bin",
                                 R"(invalid port number: "http://127.0.0.1:99999/f.bin")"},
                      BadAddress{"secrets_left_out", "http://user:secret@[::1/f?token=secret",
                                 R"(invalid IPv6 address: "http://[::1/f")"}),
    [](const auto& info) { return std::string(info.param.name); });

// A refused connection: both modes retry it by the rule, saying each retry with its attempt,
// then fail with the same text.
TEST(ToolTexts, BothModesRetryARefusedConnectionAndSayEachRetry) {
  if (!fs::exists(test::fetch_tool())) GTEST_SKIP() << "vandu-fetch is not built: " << test::fetch_tool();
  auto closed = launchers::ClosedPort::hold();
  ASSERT_TRUE(closed.has_value()) << closed.error();
  const std::string address = "http://127.0.0.1:" + std::to_string(closed->number()) + "/f.bin";
  const std::string refused = "network error: connection refused by 127.0.0.1:" + std::to_string(closed->number());
  auto out = std::move(fixtures::TempDir::create("tool-refused").value());
  for (auto mode : kModes) {
    mode.insert(mode.end(), {"--retries", "2"});
    auto fetched = test::fetch(address, out.path(), mode);
    EXPECT_EQ(fetched.exit_code, 1) << fetched.err;
    for (const std::string attempt : {"(1 of 2)", "(2 of 2)"}) {
      EXPECT_NE(fetched.err.find(refused + " — retrying in 1 s " + attempt), std::string::npos) << fetched.err;
    }
    EXPECT_NE(fetched.err.find("vandu-fetch: " + refused + "\n"), std::string::npos) << fetched.err;
  }
}

}  // namespace
}  // namespace nuvex::engine::transfer
