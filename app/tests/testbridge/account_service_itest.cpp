#include <gtest/gtest.h>

#include "support/bridged_program.hpp"
#include "support/sealed_session.hpp"

namespace nuvex::app::testbridge {
namespace {

namespace fs = std::filesystem;
using nuvex::testing::account_service::AccountServiceStandIn;
using nuvex::testing::account_service::StandInUser;
using nuvex::testing::fixtures::TempDir;
using testing::BridgedProgram;
using testing::ControlConnection;
using testing::read_all;
using testing::seal_session;
using testing::text_at;
using testing::start_program;

// `--account-service`, `--account-key` and `--ca-file` make the run's account talk to the
// stand-in: with all three this computer's row reaches it for the user of the sealed session;
// another key is refused by the service; without the CA the certificate is not trusted and
// nothing arrives.
TEST(TestBridgeAccount, TheServiceFlagsPointTheRunsAccountAtTheService) {
  struct Case {
    const char* name;
    bool right_key;
    bool ca_file;
    std::size_t requests;  // to the device table
    std::size_t rows;
  } cases[] = {
      {"the stand-in's endpoint, key and CA", true, true, 1, 1},
      {"another key", false, true, 1, 0},
      {"no CA file", true, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto service = AccountServiceStandIn::start().value();
    service->add_user(StandInUser{"u-9", "nine@example.test", "pw"});
    auto dir = TempDir::create("bridge-account").value();
    seal_session(*service, "u-9", dir.path() / "state");
    std::vector<std::string> flags{"--account-service", service->endpoint(), "--account-key",
                                   c.right_key ? service->api_key() : std::string("not-the-key")};
    if (c.ca_file) flags.insert(flags.end(), {"--ca-file", service->ca_file().string()});
    BridgedProgram program = start_program(dir, VANDU_PROGRAM, flags);
    ASSERT_TRUE(program.child && program.child->running()) << read_all(dir.path() / "err");

    ControlConnection control(program);
    control.send(R"({"account":"register_device"})");
    control.read_until(R"({"account":"device registered"})");

    const auto asked = service->requests_for("/rest/v1/vandu_devices");
    ASSERT_EQ(asked.size(), c.requests) << read_all(dir.path() / "err");
    const auto rows = service->device_rows();
    ASSERT_EQ(rows.size(), c.rows);
    if (c.requests == 1) {
      EXPECT_EQ(asked[0].status, c.right_key ? 201 : 401);
      EXPECT_EQ(asked[0].header("apikey"), c.right_key ? service->api_key() : "not-the-key");
    }
    if (c.rows == 1) {
      EXPECT_EQ(text_at(rows[0], "user_id"), "u-9") << "the user of the sealed session";
      EXPECT_EQ(text_at(rows[0], "id"), read_all(dir.path() / "state" / "Vandu" / "relay" / "device_id"));
    }
    EXPECT_EQ(program.child->stop(), 0);
  }
}

}  // namespace
}  // namespace nuvex::app::testbridge
