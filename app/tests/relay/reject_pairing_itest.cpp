#include <gtest/gtest.h>

#include "app/relay/relay_command.hpp"
#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-engine/relay/relay.hpp"
#include "nuvex-engine/tests/relay/support/memory_account.hpp"
#include "testing/account_service/account_service_standin.hpp"

namespace nuvex::app::relay {
namespace {

namespace er = engine::relay;
namespace rt = engine::relay::realtime;
using testing::account_service::AccountServiceStandIn;

constexpr const char* kUser = "user-1";

// The first broadcast among the next events (ten seconds at most for each); none when the channel
// closed or went quiet first.
std::optional<rt::events::Broadcast> next_broadcast(rt::EventReceiver& events) {
  for (;;) {
    auto event = events.recv_for(concurrency::steady_clock(), std::chrono::seconds(10));
    if (!event || std::holds_alternative<rt::events::Closed>(*event)) return std::nullopt;
    if (auto* broadcast = std::get_if<rt::events::Broadcast>(&*event)) return std::move(*broadcast);
  }
}

// "reject_pairing" twice with the computer's channel joined on the stand-in and the phone on the
// same topic: the phone hears one "pair_no" from this computer, and the second call fails.
TEST(RejectPairing, TellsThePhonePairNoOnceThenHasNothingToReject) {
  auto service = AccountServiceStandIn::start().value();
  service->add_user({kUser, "someone@example.test", "secret", json::Object{}});
  const std::string token = *service->issue_session(kUser).find("access_token")->as_string();
  rt::ChannelOptions options;
  options.ca_file = service->ca_file();
  auto connect = [&](const std::string& key) {
    return rt::RealtimeChannel::connect(service->endpoint(), service->api_key(), kUser, token, key, options).value();
  };
  auto joined = [](rt::EventReceiver& events) {
    auto event = events.recv_for(concurrency::steady_clock(), std::chrono::seconds(10));
    return event && std::holds_alternative<rt::events::Joined>(*event);
  };
  auto [pc, pc_events] = connect("pc-device");
  auto [phone, phone_events] = connect("phone-a");
  ASSERT_TRUE(joined(pc_events));
  ASSERT_TRUE(joined(phone_events));

  er::Relay relay;
  relay.set_account(std::make_shared<er::test::MemoryAccount>());
  (void)relay.store_channel(pc);
  {
    auto state = relay.lock_state();
    state->pending_pairing.emplace();
    state->pending_pairing->phone_id = "phone-a";
  }

  ASSERT_TRUE(relay_command(relay, "reject_pairing").has_value());
  EXPECT_FALSE(relay.lock_state()->pending_pairing.has_value());
  auto heard = next_broadcast(phone_events);
  ASSERT_TRUE(heard.has_value());
  EXPECT_EQ(heard->event, "pair_no");
  EXPECT_EQ(heard->payload, json::Value(json::Object{{"from", "pc-device"}, {"to", "phone-a"}}));

  auto again = relay_command(relay, "reject_pairing");
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error(), kNoPairingWaiting);
  relay.end_channel();
}

}  // namespace
}  // namespace nuvex::app::relay
