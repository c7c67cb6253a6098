#include <gtest/gtest.h>

#include "nuvex-engine/relay/mtp/phone_package.hpp"
#include "support/bridged_program.hpp"
#include "support/sealed_session.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/launchers/gtest_skip.hpp"
#include "testing/launchers/relay_phone.hpp"

namespace nuvex::app::testbridge {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nuvex::testing::account_service::AccountServiceStandIn;
using nuvex::testing::fixtures::eventually;
using nuvex::testing::fixtures::TempDir;
using nuvex::testing::launchers::PhoneApp;
using nuvex::testing::launchers::PhoneAppOptions;
using nuvex::testing::launchers::RelayPhone;
using testing::BridgeConnection;
using testing::BridgedProgram;
using testing::read_all;
using testing::start_program;

constexpr const char* kPhoneId = "phone-sim";

std::string text_of(const json::Value& event, std::string_view key) {
  const json::Value* member = event.find(key);
  return member != nullptr && member->as_string() != nullptr ? *member->as_string() : "(none)";
}

// The phone's storage as the outbox server serves it: its record and the outbox of the build's
// phone app, whose status file names the phone.
fs::path phone_storage(const fs::path& device) {
  const fs::path outbox =
      device / "Internal" / "Android" / "data" / std::string(engine::relay::mtp::phone_package_id()) / "files" / "relay-outbox";
  fs::create_directories(outbox);
  EXPECT_TRUE(nuvex::testing::fixtures::write_text_file(device / "device.json", R"({"name":"Pixel 8"})").has_value());
  EXPECT_TRUE(nuvex::testing::fixtures::write_text_file(outbox / "vandu-relay.json",
                                                        std::string(R"({"deviceId":")") + kPhoneId + "\"}")
                  .has_value());
  return outbox;
}

// The program's own relay against the account stand-in, the simulated phone app on the same
// account and its outbox in place of the cable: the pages' commands decline one pairing (the phone
// hears "pair_no"), approve the next with the phone's own approval (the relay becomes "ready" with
// the phone's device record), and disconnect the phone again.
TEST(TestBridgeRelay, ThePagesCommandsDeclineApproveAndDisconnectAPhone) {
  auto service = AccountServiceStandIn::start().value();
  service->add_user({"u-9", "nine@example.test", "pw", json::Object{}});
  auto dir = TempDir::create("bridge-relay-pairing").value();
  testing::seal_session(*service, "u-9", dir.path() / "state");
  const fs::path outbox = phone_storage(dir.path() / "phone");
  NUVEX_LAUNCH_OR_SKIP(storage, RelayPhone::start(dir.path() / "phone"));
  NUVEX_LAUNCH_OR_SKIP(phone, PhoneApp::start(PhoneAppOptions{.service = service->endpoint(),
                                                              .api_key = service->api_key(),
                                                              .ca_file = service->ca_file(),
                                                              .email = "nine@example.test",
                                                              .password = "pw",
                                                              .device_id = kPhoneId,
                                                              .outbox = outbox,
                                                              .routes = {}}));
  ASSERT_TRUE(phone.next("joined")) << phone.errors();

  BridgedProgram program =
      start_program(dir, VANDU_PROGRAM,
                    {"--account-service", service->endpoint(), "--account-key", service->api_key(), "--ca-file",
                     service->ca_file().string(), "--relay-outbox", storage.url()});
  ASSERT_TRUE(program.child && program.child->running()) << read_all(dir.path() / "err");
  BridgeConnection page(program);
  const std::string ok_null = R"("ok":true,"value":null)";
  ASSERT_NE(page.call("relay_command", R"({"command":"enable"})").find(ok_null), std::string::npos);

  std::string snapshot;
  auto snapshot_shows = [&](const std::string& part) {
    return eventually(
        [&] {
          snapshot = page.call("relay_snapshot");
          return snapshot.find(part) != std::string::npos;
        },
        60s);
  };

  // The loop offers a pairing once the phone is online and on the outbox; both show one code.
  auto code = phone.next("code", 60s);
  ASSERT_TRUE(code) << phone.errors() << read_all(dir.path() / "err");
  ASSERT_TRUE(snapshot_shows(R"("pairingCode":")" + text_of(*code, "code") + "\"")) << snapshot;
  EXPECT_NE(snapshot.find(R"("link":"pairing")"), std::string::npos) << snapshot;

  ASSERT_NE(page.call("relay_command", R"({"command":"reject_pairing"})").find(ok_null), std::string::npos);
  EXPECT_TRUE(phone.next("declined_here")) << phone.errors();

  // A fresh offer follows; approved here and on the phone, it completes.
  auto again = phone.next("code", 60s);
  ASSERT_TRUE(again) << phone.errors();
  ASSERT_TRUE(snapshot_shows(R"("pairingCode":")" + text_of(*again, "code") + "\"")) << snapshot;
  ASSERT_NE(page.call("relay_command", R"({"command":"approve_pairing"})").find(ok_null), std::string::npos);
  phone.control("approve");
  ASSERT_TRUE(phone.next("approved")) << phone.errors();
  ASSERT_TRUE(phone.next("paired", 60s)) << phone.errors() << read_all(dir.path() / "err");
  ASSERT_TRUE(snapshot_shows(R"("link":"ready")")) << snapshot;
  EXPECT_NE(snapshot.find(R"("device":{"deviceId":"phone-sim","name":"Simulated phone",)"), std::string::npos) << snapshot;
  EXPECT_NE(snapshot.find(R"("usb":{"connected":true,"label":"Pixel 8"})"), std::string::npos) << snapshot;

  ASSERT_NE(page.call("relay_command", R"({"command":"disconnect"})").find(ok_null), std::string::npos);
  snapshot = page.call("relay_snapshot");
  EXPECT_NE(snapshot.find(R"("device":null)"), std::string::npos) << snapshot;
  EXPECT_EQ(program.child->stop(60s), 0) << read_all(dir.path() / "err");
}

}  // namespace
}  // namespace nuvex::app::testbridge
