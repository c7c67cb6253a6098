#include <gtest/gtest.h>

#include <future>
#include <limits>

#include "nuvex-base/json/records.hpp"
#include "nuvex-engine/relay/status_snapshot.hpp"
#include "support/memory_account.hpp"
#include "support/relay_downloads_fixture.hpp"

namespace nuvex::engine::relay {
namespace {

using namespace std::chrono_literals;
using test::kMiB;

// A ready phone's status: its device, its network and what keeps it from relaying.
constexpr std::string_view kReadyStatus =
    R"({"ready":true,"mobileBps":2500000,"device":{"name":"Pixel of the status","os":"Android 15","appVersion":"2.1"},)"
    R"("network":{"workerTransport":"cellular","metered":true,"roaming":false,"signalLevel":3,)"
    R"("operator":"<b>Carrier</b>","independence":"separate"},"reasons":[]})";

class StatusSnapshot : public ::testing::Test {
 protected:
  void SetUp() override { r.relay.set_account(account); }

  RelayStatusSnapshot snapshot() { return relay_status_snapshot(r.relay); }
  // The snapshot's text with `updatedAt` left at 0 (the wall clock's own test is below).
  std::string text() {
    RelayStatusSnapshot s = snapshot();
    s.updated_at = 0;
    return *json::write_text(s);
  }
  template <typename T>
  static std::string text_of(const T& part) {
    return *json::write_text(part);
  }

  test::RelayDownloads r;
  std::shared_ptr<test::MemoryAccount> account = std::make_shared<test::MemoryAccount>();
};

TEST_F(StatusSnapshot, WithoutAPhoneEveryKeyIsThereInOrder) {
  EXPECT_EQ(text(),
            R"({"source":"native","updatedAt":0,"link":"disconnected","enabled":false,"pairingCode":null,"device":null,)"
            R"("account":{"signedIn":true,"email":"someone@example.test"},)"
            R"("coordination":{"connected":false,"error":null,"phoneOnline":false},"usb":{"connected":false,"label":null},)"
            R"("network":{"independence":"unknown","pc":{"transport":null,"gateway":null},"phone":null,)"
            R"("sameNetworkAcknowledged":false},"speeds":{"pc":null,"phoneMobile":null,"phoneUsb":null},)"
            R"("activeSessions":0,"downloads":[],"error":null})");
}

TEST_F(StatusSnapshot, UpdatedAtIsTheWallClockInUnixMilliseconds) {
  const auto at = std::chrono::system_clock::time_point(std::chrono::milliseconds(1767000000123));
  Relay relay{RelayOptions{.clock = &r.clock, .wall = [at] { return at; }}};
  EXPECT_EQ(relay_status_snapshot(relay).updated_at, 1767000000123u);
  Relay before_1970{RelayOptions{.clock = &r.clock, .wall = [] { return std::chrono::system_clock::time_point(-1s); }}};
  EXPECT_EQ(relay_status_snapshot(before_1970).updated_at, 0u);
}

TEST_F(StatusSnapshot, TheLinkFollowsPairingPhonePresencePauseAndLeases) {
  struct Case {
    const char* name;
    std::function<void(test::RelayDownloads&)> arrange;
    const char* link;
    std::optional<std::string> code;
  };
  auto pairing = [](std::optional<std::string> code) {
    return [code](test::RelayDownloads& d) {
      auto state = d.relay.lock_state();
      state->pending_pairing.emplace();
      state->pending_pairing->comparison_code = code;
    };
  };
  const Case cases[] = {
      {"nothing", [](test::RelayDownloads&) {}, "disconnected", std::nullopt},
      {"a channel error without a phone",
       [](test::RelayDownloads& d) { d.relay.lock_state()->channel_error = "Coordination channel unavailable: refused"; },
       "failed", std::nullopt},
      {"a pairing without its code", pairing(std::nullopt), "connecting", std::nullopt},
      {"a pairing with its code", pairing("042137"), "pairing", "042137"},
      {"paused while online",
       [](test::RelayDownloads& d) {
         d.usable_phone(kReadyStatus);
         d.relay.lock_state()->paused = true;
       },
       "paused", std::nullopt},
      {"paused while offline",
       [](test::RelayDownloads& d) {
         d.usable_phone(kReadyStatus);
         auto state = d.relay.lock_state();
         state->paused = true;
         state->presence.clear();
       },
       "disconnected", std::nullopt},
      {"online but not usable (no USB)",
       [](test::RelayDownloads& d) {
         d.usable_phone(kReadyStatus);
         d.relay.lock_state()->usb.clear();
       },
       "paired", std::nullopt},
      {"usable without a lease", [](test::RelayDownloads& d) { d.usable_phone(kReadyStatus); }, "ready", std::nullopt},
      {"usable with a lease",
       [](test::RelayDownloads& d) {
         d.usable_phone(kReadyStatus);
         d.begin("dl", 100 * kMiB);
         d.assign("dl", 0, kMiB);
       },
       "downloading", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::RelayDownloads d;
    d.relay.set_account(account);
    c.arrange(d);
    const RelayStatusSnapshot s = relay_status_snapshot(d.relay);
    EXPECT_EQ(json::enum_name(s.link), c.link);
    EXPECT_EQ(s.pairing_code, c.code);
  }
}

TEST_F(StatusSnapshot, AFreshStatusFillsTheDeviceAndThePhonesNetworkAsTheyCame) {
  r.usable_phone(kReadyStatus);
  const RelayStatusSnapshot s = snapshot();
  EXPECT_EQ(text_of(*s.device), R"({"deviceId":"phone-a","name":"Pixel of the status","os":"Android 15","appVersion":"2.1"})");
  // The operator's text is data: passed on as the phone sent it.
  EXPECT_EQ(text_of(s.network),
            R"({"independence":"separate","pc":{"transport":null,"gateway":null},"phone":{"workerTransport":"cellular",)"
            R"("metered":true,"roaming":false,"signalLevel":3,"operator":"<b>Carrier</b>","notReady":[]},)"
            R"("sameNetworkAcknowledged":false})");
  EXPECT_EQ(text_of(s.coordination), R"({"connected":false,"error":null,"phoneOnline":true})");
  EXPECT_EQ(text_of(s.usb), R"({"connected":true,"label":"Pixel 8"})");
  EXPECT_EQ(text_of(s.speeds), R"({"pc":null,"phoneMobile":2500000.0,"phoneUsb":null})");
  EXPECT_TRUE(s.enabled);
}

TEST_F(StatusSnapshot, AStatusSixSecondsOldLeavesTheStoredNameAndNoPhoneNetwork) {
  r.usable_phone(kReadyStatus);
  r.clock.advance(6s);
  const RelayStatusSnapshot s = snapshot();
  EXPECT_EQ(text_of(*s.device), R"({"deviceId":"phone-a","name":"Android phone","os":null,"appVersion":null})");
  EXPECT_FALSE(s.network.phone.has_value());
  EXPECT_EQ(s.network.independence, "separate") << "the last status's, whatever its age";
  EXPECT_EQ(json::enum_name(s.link), "paired") << "a stale status makes the phone unusable";
}

TEST_F(StatusSnapshot, AnOnlinePhoneWithoutUsbAddsItsCodeAfterThePhonesReasons) {
  r.usable_phone(R"({"ready":false,"reasons":["airplane_mode"]})");
  r.relay.lock_state()->usb.clear();
  const RelayStatusSnapshot s = snapshot();
  ASSERT_TRUE(s.network.phone.has_value());
  EXPECT_EQ(text_of(s.network.phone->not_ready), R"(["airplane_mode","usb_file_transfer_off"])");
  EXPECT_EQ(text_of(*s.network.phone),
            R"({"workerTransport":null,"metered":null,"roaming":null,"signalLevel":null,"operator":null,)"
            R"("notReady":["airplane_mode","usb_file_transfer_off"]})");
}

TEST_F(StatusSnapshot, ReasonsThatAreNoListGiveNoCodesOfTheirOwn) {
  r.usable_phone(R"({"ready":true,"reasons":"airplane_mode"})");
  EXPECT_EQ(text_of(snapshot().network.phone->not_ready), "[]");
}

TEST_F(StatusSnapshot, TheMobileSpeedNeedsTheStatusOfAnOnlinePhone) {
  r.usable_phone(kReadyStatus);
  EXPECT_EQ(snapshot().speeds.phone_mobile, 2500000.0);
  r.relay.lock_state()->presence.clear();
  EXPECT_EQ(snapshot().speeds.phone_mobile, std::nullopt);
}

TEST_F(StatusSnapshot, APcSpeedIsShownWhileItsSampleIsUnderThreeWholeSecondsOld) {
  {
    auto state = r.relay.lock_state();
    state->pc_speed = 1000.0;
    state->speed_sample_at = r.clock.now();
    state->usb_rate = 300.0;
  }
  r.clock.advance(2900ms);
  EXPECT_EQ(snapshot().speeds.pc, 1000.0);
  r.clock.advance(300ms);  // 3.2 s
  EXPECT_EQ(snapshot().speeds.pc, std::nullopt);
  EXPECT_EQ(snapshot().speeds.phone_usb, 300.0) << "the USB rate has no age of its own";
  r.relay.lock_state()->usb_rate = std::numeric_limits<double>::infinity();
  EXPECT_EQ(snapshot().speeds.phone_usb, std::nullopt);
}

TEST_F(StatusSnapshot, SignedOutHasNoAccountAndTheChannelsStateIsShown) {
  account->set_user(std::nullopt);
  {
    auto state = r.relay.lock_state();
    state->channel_joined = true;
    state->pairing_message = "Pairing was declined on the phone";
    state->pc_network.transport = "wifi";
    state->pc_network.gateway = "192.168.1.1";
    state->same_network_acknowledged = true;
  }
  const RelayStatusSnapshot s = snapshot();
  EXPECT_FALSE(s.account.signed_in);
  EXPECT_EQ(s.account.email, "someone@example.test") << "as the provider reports it";
  EXPECT_TRUE(s.coordination.connected);
  EXPECT_EQ(s.error, "Pairing was declined on the phone");
  EXPECT_EQ(text_of(s.network.pc), R"({"transport":"wifi","gateway":"192.168.1.1"})");
  EXPECT_TRUE(s.network.same_network_acknowledged);

  Relay without_provider{RelayOptions{.clock = &r.clock}};
  EXPECT_EQ(text_of(relay_status_snapshot(without_provider).account), R"({"signedIn":false,"email":null})");
}

TEST_F(StatusSnapshot, ActiveSessionsCountRunningDownloadsWithOutstandingChunks) {
  r.usable_phone(kReadyStatus);
  r.begin("a", 100 * kMiB);
  r.begin("b", 100 * kMiB);
  const std::uint64_t first = r.assign("a", 0, kMiB);
  r.assign("b", 0, kMiB);
  EXPECT_EQ(snapshot().active_sessions, 2u);
  r.relay.commit_range("a", first);
  RelayStatusSnapshot s = snapshot();
  EXPECT_EQ(s.active_sessions, 1u);
  ASSERT_EQ(s.downloads.size(), 2u);
  EXPECT_EQ(s.downloads[0].id, "a");
  EXPECT_EQ(s.downloads[1].speeds.phone_mobile, 2500000.0) << "the busy phone's report gets the snapshot's mobile speed";
  r.relay.finish_download("b", false);
  EXPECT_EQ(snapshot().active_sessions, 0u);
}

// An account provider that, when asked, checks from another thread that the relay state lock is
// free: the snapshot must not hold it then.
class LockCheckingAccount final : public test::MemoryAccount {
 public:
  explicit LockCheckingAccount(const Relay& relay) : relay_(relay) {}
  std::optional<std::string> user_id() const override {
    check();
    return test::MemoryAccount::user_id();
  }
  std::optional<std::string> email() const override {
    check();
    return test::MemoryAccount::email();
  }
  mutable int checks = 0;
  mutable int held = 0;

 private:
  void check() const {
    ++checks;
    auto taken = std::async(std::launch::async, [this] { (void)relay_.lock_state(); });
    if (taken.wait_for(10s) != std::future_status::ready) ++held;
  }
  const Relay& relay_;
};

TEST_F(StatusSnapshot, TheProviderIsAskedBeforeTheStateLockIsTaken) {
  auto checking = std::make_shared<LockCheckingAccount>(r.relay);
  r.relay.set_account(checking);
  (void)snapshot();
  EXPECT_EQ(checking->checks, 2);
  EXPECT_EQ(checking->held, 0);
}

}  // namespace
}  // namespace nuvex::engine::relay
