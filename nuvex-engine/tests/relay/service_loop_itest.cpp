#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "nuvex-engine/relay/mtp/folder_backend.hpp"
#include "nuvex-engine/relay/relay.hpp"
#include "nuvex-engine/relay/service/channel_events.hpp"
#include "nuvex-engine/relay/service/service_loop.hpp"
#include "support/memory_account.hpp"
#include "support/loop_ticks.hpp"
#include "support/phone_folders.hpp"
#include "support/realtime_fixture.hpp"

namespace nuvex::engine::relay::test {
namespace {

using namespace std::chrono_literals;
using testing::account_service::RealtimeFault;

mtp::MtpWorker no_phones(const std::filesystem::path& root) {
  return mtp::start_mtp_worker(mtp::MtpWorkerOptions{
      .backend = [root]() -> std::expected<std::unique_ptr<mtp::MtpBackend>, std::string> {
        return mtp::make_folder_backend(root);
      },
      .clock = nullptr,
      .package_id = std::string(kTestPackage)});
}

// The service loop on a manual clock against the account stand-in, with no phone attached.
class ServiceLoop : public RealtimeTest {
 protected:
  void SetUp() override {
    RealtimeTest::SetUp();
    account->set_endpoint(service->endpoint(), service->api_key());
    account->set_token(token);
    relay.set_account(account);
  }

  service::ServiceLoopOptions loop_options() {
    service::ServiceLoopOptions options;
    options.app_version = "test-1";
    options.channel = this->options();
    options.channel.on_writer_ended = [ended = writers_ended] { ended->add(); };
    options.read_network = [] { return netinfo::PcNetwork{}; };
    options.on_tick = [this] { ticks.add(); };
    return options;
  }
  void start() {
    loop = std::jthread([this](std::stop_token stop) { service::relay_service_loop(relay, loop_options(), stop); });
  }
  bool joined() { return relay.lock_state()->channel_joined; }
  std::optional<std::string> channel_error() { return relay.lock_state()->channel_error; }

  concurrency::ManualClock clock;
  PhoneFolders phones;
  Relay relay{RelayOptions{.clock = &clock, .start_usb = [root = phones.root()] { return no_phones(root); }}};
  std::shared_ptr<MemoryAccount> account = std::make_shared<MemoryAccount>();
  Ticks ticks;
  // Shared with the channels' writers: one ends on its own thread, also after the test is gone.
  std::shared_ptr<Counter> writers_ended = std::make_shared<Counter>();
  std::jthread loop;  // last: stopped and joined first
};

TEST_F(ServiceLoop, AFailedConnectIsRecordedThenRetriedAfterThePauseAndJoinedClearsIt) {
  account->set_endpoint("https://127.0.0.1:1", service->api_key());
  start();
  ASSERT_TRUE(clock.wait_blocked(1));  // the pause: the loop's first wait on its clock
  ASSERT_TRUE(channel_error());
  EXPECT_TRUE(channel_error()->starts_with("Coordination channel unavailable: ")) << *channel_error();
  EXPECT_EQ(account->token_requests(), 1u);

  // The next tick comes at once: installing the account woke the loop.
  account->set_endpoint(service->endpoint(), service->api_key());
  clock.advance(3s);
  ASSERT_TRUE(ticks.wait_until([&] { return joined(); }));
  EXPECT_FALSE(channel_error());
  EXPECT_EQ(account->token_requests(), 2u);
  EXPECT_TRUE(service->wait_for_realtime([](const auto& frames) {
    for (const auto& frame : frames) {
      if (frame.text.find(R"({"appVersion":"test-1","deviceId":"pc-device","name":"Test PC","platform":"windows"})") !=
          std::string::npos) {
        return true;
      }
    }
    return false;
  }));

  // A second start of the loop on the same relay ends at once.
  service::relay_service_loop(relay, loop_options(), {});
}

TEST_F(ServiceLoop, TheChannelsEndSetsItsTextClearsJoinedAndEmptiesPresence) {
  start();
  ASSERT_TRUE(ticks.wait_until([&] { return joined(); }));
  auto [other, other_events] = open_joined("phone-x");
  ASSERT_TRUE(other.track_presence(json::Object{{"deviceId", "phone-x"}}));
  ASSERT_TRUE(ticks.wait_until([&] { return relay.lock_state()->presence.contains("phone-x"); }));

  account->set_token(std::nullopt);  // no new channel afterwards
  ASSERT_TRUE(service->realtime_fault("pc-device", RealtimeFault::phx_error));
  // The event task lets its handle go last, once it has handled the end.
  ASSERT_TRUE(writers_ended->wait_for_at_least(1));
  EXPECT_EQ(channel_error(), "Realtime channel error");
  EXPECT_FALSE(joined());
  EXPECT_TRUE(relay.lock_state()->presence.empty());
  EXPECT_FALSE(relay.channel());
}

TEST_F(ServiceLoop, SigningOutEndsTheChannelAndDropsPhoneAndPairing) {
  start();
  ASSERT_TRUE(ticks.wait_until([&] { return joined(); }));
  {
    auto state = relay.lock_state();
    state->active_phone.emplace();
    state->pending_pairing.emplace();
  }
  account->set_user(std::nullopt);
  relay.notify_change();
  ASSERT_TRUE(writers_ended->wait_for_at_least(1)) << "the connection stayed open after signing out";
  ASSERT_TRUE(ticks.wait_until([&] { return !joined(); }));
  EXPECT_FALSE(relay.channel());
  EXPECT_FALSE(relay.lock_state()->active_phone);
  EXPECT_FALSE(relay.lock_state()->pending_pairing);
}

bool has_token_frame(const std::vector<testing::account_service::RealtimeFrame>& frames) {
  for (const auto& frame : frames) {
    if (frame.text.find(R"("event":"access_token")") != std::string::npos) return true;
  }
  return false;
}

TEST_F(ServiceLoop, ARenewalWithoutATokenKeepsTheOldOneAndTheNextComesOnlyMoreThanARenewalLater) {
  start();
  ASSERT_TRUE(ticks.wait_until([&] { return joined(); }));
  // Moves the clock on while the loop waits after a tick, and waits for the next tick.
  auto tick_after = [&](concurrency::Clock::duration step) {
    ASSERT_TRUE(clock.wait_blocked(1));  // idle: no tick runs until the clock or a signal moves it
    const std::size_t before = ticks.count();
    clock.advance(step);
    relay.notify_change();
    ASSERT_TRUE(ticks.wait_until([&] { return ticks.count() > before; }));
  };
  const std::size_t asked = account->token_requests();
  account->set_token(std::nullopt);
  tick_after(600s + 1ns);
  EXPECT_EQ(account->token_requests(), asked + 1);
  EXPECT_TRUE(joined());
  EXPECT_FALSE(has_token_frame(service->realtime_frames()));

  account->set_token(token);
  tick_after(600s);  // exactly a renewal after the failed one: not yet
  EXPECT_EQ(account->token_requests(), asked + 1);
  tick_after(1ns);
  EXPECT_EQ(account->token_requests(), asked + 2);
  EXPECT_TRUE(service->wait_for_realtime([](const auto& frames) { return has_token_frame(frames); }));
  EXPECT_TRUE(joined());
}

TEST_F(ServiceLoop, TheLateEndOfAnOldChannelLeavesTheNewerChannelInItsPlace) {
  auto [old_channel, old_events] = open_joined("pc-old");
  auto [new_channel, new_events] = open_joined("pc-new");
  relay.store_channel(new_channel);
  std::jthread task([&, channel = old_channel, events = std::move(old_events)]() mutable {
    service::relay_channel_events(service::ChannelTask{std::move(channel), std::move(events), "pc-old", "test-1", account},
                                  relay, {});
  });
  ASSERT_TRUE(service->realtime_fault("pc-old", RealtimeFault::phx_close));
  task.join();
  EXPECT_EQ(relay.lock_state()->channel_error, "Realtime channel closed");
  auto stored = relay.channel();
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->same_channel(new_channel));
}

}  // namespace
}  // namespace nuvex::engine::relay::test
