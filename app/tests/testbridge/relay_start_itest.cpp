#include <gtest/gtest.h>

#include "support/bridged_program.hpp"
#include "support/sealed_session.hpp"

namespace nuvex::app::testbridge {
namespace {

using nuvex::testing::account_service::AccountServiceStandIn;
using nuvex::testing::fixtures::TempDir;
using testing::BridgeConnection;
using testing::BridgedProgram;
using testing::read_all;
using testing::start_program;

// A run signed in with "relay-enabled" = "1" stored: the relay's switch is on from the start, its
// service loop joins the account's relay topic on the stand-in (the run's CA trusted), and the
// pages' relay commands answer from the running relay.
TEST(TestBridgeRelay, StartsWithTheStoredSwitchAndItsLoopJoinsTheTopic) {
  auto service = AccountServiceStandIn::start().value();
  service->add_user({"u-9", "nine@example.test", "pw", json::Object{}});
  auto dir = TempDir::create("bridge-relay").value();
  // start_program sets XDG_STATE_HOME to this folder, so both values are sealed before the program
  // starts.
  testing::seal_session(*service, "u-9", dir.path() / "state");
  testing::seal_stored_value(dir.path() / "state", "relay-enabled", "1");
  BridgedProgram program = start_program(
      dir, VANDU_PROGRAM,
      {"--account-service", service->endpoint(), "--account-key", service->api_key(), "--ca-file", service->ca_file().string()});
  // child is empty when the spawn failed, so it is tested before it is dereferenced.
  ASSERT_TRUE(program.child && program.child->running()) << read_all(dir.path() / "err");

  BridgeConnection page(program);
  const std::string snapshot = page.call("relay_snapshot");
  EXPECT_NE(snapshot.find(R"("ok":true)"), std::string::npos) << snapshot;
  EXPECT_NE(snapshot.find(R"({"source":"native",)"), std::string::npos) << snapshot;
  EXPECT_NE(snapshot.find(R"("enabled":true)"), std::string::npos) << snapshot;
  EXPECT_NE(snapshot.find(R"("account":{"signedIn":true,)"), std::string::npos) << snapshot;

  // The join comes from the program in its own time, hence the wait of up to 60 seconds. Topic and
  // event must stand in the same frame: a join of another topic does not count.
  EXPECT_TRUE(service->wait_for_realtime(
      [](const auto& frames) {
        for (const auto& frame : frames) {
          if (frame.text.find(R"("realtime:relay:u-9")") != std::string::npos &&
              frame.text.find(R"("phx_join")") != std::string::npos) {
            return true;
          }
        }
        return false;
      },
      std::chrono::seconds(60)))
      << read_all(dir.path() / "err");

  EXPECT_NE(page.call("relay_command", R"({"command":"pause"})").find(R"("ok":true)"), std::string::npos);
  // Command names are case-sensitive: "pause" was accepted just above, "Pause" is unknown.
  const std::string unknown = page.call("relay_command", R"({"command":"Pause"})");
  EXPECT_NE(unknown.find("Unknown Relay command"), std::string::npos) << unknown;
  EXPECT_EQ(program.child->stop(std::chrono::seconds(60)), 0) << read_all(dir.path() / "err");
}

}  // namespace
}  // namespace nuvex::app::testbridge
