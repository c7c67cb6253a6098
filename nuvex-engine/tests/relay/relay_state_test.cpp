/*
 * Checks the relay's own rules without a service loop or a network. The tests feed it from three
 * sides: stored texts through a MemoryAccount, live facts written into the state under lock_state,
 * and time through a ManualClock or a wall function in the options. Most rules are tables of named
 * cases run by one parameterized body, so a new edge case is usually one more row. The state lock
 * is held only around direct access to the state and is let go before usable_phone, which takes it
 * itself.
 */
#include <gtest/gtest.h>

#include <memory>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-engine/relay/relay.hpp"
#include "support/memory_account.hpp"

namespace nuvex::engine::relay {
namespace {

using namespace std::chrono_literals;

// The parse result is dereferenced unchecked, so the text must be valid JSON.
json::Value json_of(std::string_view text) { return *json::parse(text); }

ActivePhone phone_named(std::string id) {
  ActivePhone phone;
  phone.device_id = std::move(id);
  return phone;
}

struct SwitchCase {
  const char* name;
  // nullopt means that nothing is stored under the key, which is a different case from a stored
  // empty text.
  std::optional<std::string> stored;
  bool on;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of its
// type; without it a failing case would be printed as raw bytes.
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class StoredSwitch : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(StoredSwitch, IsOnExactlyForTheTextOne) {
  auto account = std::make_shared<test::MemoryAccount>();
  account->store_value("relay-enabled", GetParam().stored);
  Relay relay;
  // Starts from the opposite of the expected value, so a set_account that ignored the stored text
  // would fail each case. For "11" the switch goes in as on and must come out off.
  relay.set_enabled(!GetParam().on);  // without a provider: only the switch in memory
  relay.set_account(account);
  EXPECT_EQ(relay.enabled(), GetParam().on);
}

INSTANTIATE_TEST_SUITE_P(Relay, StoredSwitch,
                         ::testing::Values(SwitchCase{"one", "1", true}, SwitchCase{"true", "true", false},
                                           SwitchCase{"eleven", "11", false}, SwitchCase{"one_newline", "1\n", false},
                                           SwitchCase{"empty", "", false}, SwitchCase{"missing", std::nullopt, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Relay, SetAccountWithoutProviderKeepsTheSwitchAndWakesTheLoop) {
  Relay relay;
  auto account = std::make_shared<test::MemoryAccount>();
  relay.set_account(account);
  relay.set_enabled(true);
  EXPECT_EQ(account->load_value("relay-enabled"), "1");
  // Taking this permit first lets the pending() check further down speak for set_account(nullptr).
  ASSERT_TRUE(relay.changes().wait({}));  // the permit the first set_account left

  relay.set_account(nullptr);
  EXPECT_TRUE(relay.enabled());
  EXPECT_EQ(relay.account(), nullptr);
  EXPECT_FALSE(relay.channel().has_value());
  EXPECT_TRUE(relay.changes().pending());

  relay.set_enabled(false);  // no provider: the stored value stays
  EXPECT_EQ(account->load_value("relay-enabled"), "1");
  // Attaching the account again brings back its stored "1", although the switch was turned off in
  // memory meanwhile.
  relay.set_account(account);
  relay.set_enabled(false);
  // Turning the switch off removes the entry instead of storing a text such as "0"; a missing
  // entry reads as off.
  EXPECT_EQ(account->load_value("relay-enabled"), std::nullopt);
}

struct PhonesCase {
  const char* name;
  std::optional<std::string> stored;
  std::vector<PairedPhone> phones;
};

void PrintTo(const PhonesCase& c, std::ostream* os) { *os << c.name; }

class StoredPhones : public ::testing::TestWithParam<PhonesCase> {};

// An element must be an array of exactly two texts, id and then name. One text, three texts or a
// number as the name gives an empty list, as broken JSON and a missing value do, and the phones
// keep their stored order.
TEST_P(StoredPhones, ReadAsPairsOfTextsOrNothing) {
  Relay relay;
  auto account = std::make_shared<test::MemoryAccount>();
  account->store_value("relay-phones", GetParam().stored);
  relay.set_account(account);
  EXPECT_EQ(relay.paired_phones(), GetParam().phones);
}

INSTANTIATE_TEST_SUITE_P(
    Relay, StoredPhones,
    ::testing::Values(PhonesCase{"empty_array", "[]", {}}, PhonesCase{"invalid_json", "[[\"a\",", {}},
                      PhonesCase{"one_text_elements", R"([["phone-a"],["phone-b"]])", {}},
                      PhonesCase{"three_texts", R"([["phone-a","A","x"]])", {}},
                      PhonesCase{"number_name", R"([["phone-a",1]])", {}}, PhonesCase{"missing", std::nullopt, {}},
                      PhonesCase{"two_phones", R"([["phone-a","Pixel"],["phone-b","Galaxy"]])",
                                 {{"phone-a", "Pixel"}, {"phone-b", "Galaxy"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Relay, PairedPhonesWithoutProviderAreNone) { EXPECT_TRUE(Relay().paired_phones().empty()); }

// A relay whose active phone is usable, changed by each case.
struct UsableCase {
  const char* name;
  // Runs with the state lock held and gets that locked state, so it must not call anything that
  // takes the lock again.
  std::function<void(Relay&, RelayState&, concurrency::ManualClock&)> change;
  bool usable;
};

void PrintTo(const UsableCase& c, std::ostream* os) { *os << c.name; }

class UsablePhone : public ::testing::TestWithParam<UsableCase> {};

// The starting state meets every condition and each row changes what it names, so a false result
// points at that condition. Readiness must be a JSON true: the text "true" and a missing member
// both count as not ready.
TEST_P(UsablePhone, FollowsTheRule) {
  concurrency::ManualClock clock;
  Relay relay(RelayOptions{.clock = &clock});
  relay.set_enabled(true);
  {
    // The inner scope ends the lock before the clock moves on and the next block locks again.
    auto state = relay.lock_state();
    ActivePhone phone;
    phone.device_id = "phone-a";
    phone.status = PhoneStatus{json_of(R"({"ready":true,"network":{"independence":"separate"}})"), clock.now()};
    state->active_phone = std::move(phone);
    state->presence["phone-a"] = json::Object{};
    state->usb["phone-a"] = "Pixel 8";
  }
  // Ages the status by one second. The status_stale row adds five more, which makes six and is no
  // longer fresh, while rows using set_status stamp it anew at age 0.
  clock.advance(1s);
  {
    auto state = relay.lock_state();
    GetParam().change(relay, *state, clock);
  }
  EXPECT_EQ(relay.usable_phone(), GetParam().usable ? std::optional<std::string>("phone-a") : std::nullopt);
}

// Needs an active phone, since the optional is dereferenced unchecked. Stamping with the current
// time keeps staleness out of the cases that are about the text.
void set_status(RelayState& s, const concurrency::ManualClock& clock, std::string_view text) {
  s.active_phone->status = PhoneStatus{json_of(text), clock.now()};
}

INSTANTIATE_TEST_SUITE_P(
    Relay, UsablePhone,
    ::testing::Values(
        UsableCase{"all_hold", [](Relay&, RelayState&, concurrency::ManualClock&) {}, true},
        UsableCase{"switch_off", [](Relay& r, RelayState&, concurrency::ManualClock&) { r.set_enabled(false); }, false},
        UsableCase{"no_active_phone", [](Relay&, RelayState& s, concurrency::ManualClock&) { s.active_phone.reset(); }, false},
        UsableCase{"not_present", [](Relay&, RelayState& s, concurrency::ManualClock&) { s.presence.clear(); }, false},
        UsableCase{"online_but_not_on_usb", [](Relay&, RelayState& s, concurrency::ManualClock&) { s.usb.clear(); }, false},
        UsableCase{"paused", [](Relay&, RelayState& s, concurrency::ManualClock&) { s.paused = true; }, false},
        UsableCase{"no_status", [](Relay&, RelayState& s, concurrency::ManualClock&) { s.active_phone->status.reset(); }, false},
        UsableCase{"status_stale", [](Relay&, RelayState&, concurrency::ManualClock& c) { c.advance(5s); }, false},
        UsableCase{"ready_as_text",
                   [](Relay&, RelayState& s, concurrency::ManualClock& c) { set_status(s, c, R"({"ready":"true"})"); }, false},
        UsableCase{"ready_missing", [](Relay&, RelayState& s, concurrency::ManualClock& c) { set_status(s, c, "{}"); }, false},
        UsableCase{"likely_same",
                   [](Relay&, RelayState& s, concurrency::ManualClock& c) {
                     set_status(s, c, R"({"ready":true,"network":{"independence":"likely_same"}})");
                   },
                   false},
        UsableCase{"likely_same_acknowledged",
                   [](Relay&, RelayState& s, concurrency::ManualClock& c) {
                     set_status(s, c, R"({"ready":true,"network":{"independence":"likely_same"}})");
                     // The acknowledgement lifts only the refusal for likely_same; the status
                     // itself is the same as in the row before.
                     s.same_network_acknowledged = true;
                   },
                   true},
        UsableCase{"uncertain",
                   [](Relay&, RelayState& s, concurrency::ManualClock& c) {
                     // Unlike likely_same, an uncertain independence needs no acknowledgement.
                     set_status(s, c, R"({"ready":true,"network":{"independence":"uncertain"}})");
                   },
                   true}),
    [](const auto& info) { return std::string(info.param.name); });

struct FreshCase {
  const char* name;
  std::chrono::milliseconds age;  // negative: received in the clock's future
  bool fresh;
};

void PrintTo(const FreshCase& c, std::ostream* os) { *os << c.name; }

class StatusFreshness : public ::testing::TestWithParam<FreshCase> {};

// The limit itself is excluded: 5900 ms is fresh and 6000 ms is not.
TEST_P(StatusFreshness, IsFreshBelowSixSeconds) {
  concurrency::ManualClock clock;
  Relay relay(RelayOptions{.clock = &clock});
  auto state = relay.lock_state();
  state->active_phone = phone_named("phone-a");
  // For the age of -2000 ms the subtraction puts the receipt two seconds ahead of the clock. Such
  // a status must count as fresh, so the age has to be compared as a signed duration.
  state->active_phone->status = PhoneStatus{json_of(R"({"ready":true})"), clock.now() - GetParam().age};
  EXPECT_EQ(relay.fresh_phone_status(*state).has_value(), GetParam().fresh);
}

INSTANTIATE_TEST_SUITE_P(Relay, StatusFreshness,
                         ::testing::Values(FreshCase{"age_5_9_s", 5900ms, true}, FreshCase{"age_6_0_s", 6000ms, false},
                                           FreshCase{"age_0", 0ms, true}, FreshCase{"in_the_future", -2000ms, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Anything but a text at network.independence becomes "unknown", and so does having no active
// phone. A text is passed on as it stands, even an empty one, so callers can't take the result to
// be from a fixed set.
TEST(Relay, IndependenceIsTheStatusTextOrUnknown) {
  Relay relay;
  auto state = relay.lock_state();
  EXPECT_EQ(Relay::phone_independence(*state), "unknown");
  state->active_phone = phone_named("phone-a");
  const std::pair<const char*, const char*> cases[] = {
      {R"({})", "unknown"},
      {R"({"network":"separate"})", "unknown"},
      {R"({"network":{}})", "unknown"},
      {R"({"network":{"independence":3}})", "unknown"},
      {R"({"network":{"independence":""}})", ""},
      {R"({"network":{"independence":"no_network"}})", "no_network"},
  };
  for (const auto& [status, expected] : cases) {
    state->active_phone->status = PhoneStatus{json_of(status), relay.clock().now() - 1h};  // age does not matter
    EXPECT_EQ(Relay::phone_independence(*state), expected) << status;
  }
}

TEST(Relay, DisabledDownloadsAreAskedByIdOnly) {
  Relay relay;
  // The lock lives in a temporary that ends with this statement, so it is free again before
  // is_disabled_for is called.
  relay.lock_state()->disabled.insert("dl-1");
  EXPECT_TRUE(relay.is_disabled_for("dl-1"));
  EXPECT_FALSE(relay.is_disabled_for("dl-2"));
}

TEST(Relay, IdsStartAtTheUnixMillisecondsOfItsCreation) {
  auto wall = std::chrono::system_clock::time_point(std::chrono::milliseconds(1'767'000'000'000));
  // The lambda captures wall by reference, so the later change of wall is seen by each relay that
  // still asks for the time.
  Relay first(RelayOptions{.wall = [&] { return wall; }});
  const std::uint64_t a = first.next_assignment_id();
  EXPECT_EQ(a, 1'767'000'000'000u);
  EXPECT_EQ(first.next_assignment_id(), a + 1);
  // Counted apart from the assignment ids: two of those are already taken, yet this is only the
  // start plus one.
  EXPECT_EQ(first.next_control_seq(), 1'767'000'000'001u);  // the value after the increment
  for (int i = 0; i < 1000; ++i) (void)first.next_assignment_id();
  wall += 5s;  // a restart, five seconds on
  Relay later(RelayOptions{.wall = [&] { return wall; }});
  const std::uint64_t b = later.next_assignment_id();
  EXPECT_GE(b, 1'767'000'005'000u);
  // Ids stay unique over a restart as long as a relay hands out fewer than one per millisecond of
  // its life. Here the first relay has reached 1'767'000'001'002, still below the later one's
  // start at 1'767'000'005'000.
  EXPECT_GT(b, first.next_assignment_id());
}

// The claim belongs to one Relay object and is not given back here, so whoever gets false must not
// start a second loop.
TEST(Relay, OnlyTheFirstClaimStartsTheServiceLoop) {
  Relay relay;
  EXPECT_TRUE(relay.claim_service_start());
  EXPECT_FALSE(relay.claim_service_start());
}

}  // namespace
}  // namespace nuvex::engine::relay
