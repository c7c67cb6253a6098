#include <gtest/gtest.h>

#include <ctime>

#include "app/account/sealed_file.hpp"
#include "app/account/sess.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-base/platform/data_protection.hpp"
#include "support/bridged_program.hpp"
#include "testing/account_service/account_service_standin.hpp"

namespace nuvex::app::testbridge {
namespace {

namespace fs = std::filesystem;
using nuvex::testing::account_service::AccountServiceStandIn;
using nuvex::testing::account_service::StandInUser;
using nuvex::testing::fixtures::TempDir;
using testing::BridgedProgram;
using testing::ControlConnection;
using testing::read_all;
using testing::start_program;

std::string text_at(const json::Value& object, std::string_view key) {
  const json::Value* v = object.find(key);
  return v != nullptr && v->is_string() ? *v->as_string() : std::string("<none>");
}

// Seals a session the stand-in issued for `user_id` into the account folder under `state`, as
// the program would have written it at a sign-in.
void seal_session(AccountServiceStandIn& service, const std::string& user_id, const fs::path& state) {
  const json::Value issued = service.issue_session(user_id);
  account::Sess session{text_at(issued, "access_token"), text_at(issued, "refresh_token"),
                        static_cast<std::uint64_t>(std::time(nullptr)) + 3600, user_id, std::nullopt, std::nullopt,
                        std::nullopt};
  fs::create_directories(state / "Vandu" / "relay");
  auto key = platform::KeyFileProtection::open(state / "Vandu").value();
  ASSERT_TRUE(account::write_sealed_file(key, state / "Vandu" / "relay" / "session.bin",
                                         json::write_text(session).value())
                  .has_value());
}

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
