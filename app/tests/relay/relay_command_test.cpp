/*
 * Sends text commands to a relay that has an in-memory account, and checks what each one leaves in
 * the relay's locked state, in the account's stored values and in the receivers of the leases. The
 * fixture's run also tells whether the command left a change pending, which is the signal the
 * service loop waits on. The last test goes without the fixture: it puts a real service loop on
 * its own thread and shows that the same signal ends the loop's wait while the clock stands still.
 * State locks are kept short throughout, so that neither a command nor the loop meets a lock the
 * test still holds.
 */
#include "app/relay/relay_command.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "nuvex-engine/relay/relay.hpp"
#include "nuvex-engine/relay/service/service_loop.hpp"
#include "nuvex-engine/tests/relay/support/loop_ticks.hpp"
#include "nuvex-engine/tests/relay/support/memory_account.hpp"
#include "nuvex-engine/tests/relay/support/relay_downloads_fixture.hpp"

namespace nuvex::app::relay {
namespace {

namespace er = engine::relay;
using er::test::kMiB;

class RelayCommand : public ::testing::Test {
 public:
  void SetUp() override { r.relay.set_account(account); }

  // The active phone "phone-a" with its pair key and its place among the known phones.
  void pair_phone() {
    // Three separate places make up a paired phone here: the relay's active phone, the key stored
    // under the phone's id, and the list of known phones. The list holds "phone-b" first, so
    // forgetting "phone-a" has to take out the right entry and leave the other one.
    r.usable_phone(R"({"ready":true})");
    account->store_value("relay-pair-phone-a", std::string(32, 'k'));
    account->store_value("relay-phones", R"([["phone-b","Tablet"],["phone-a","Pixel"]])");
  }
  void pending_pairing(std::optional<std::string> code) {
    // The lock lasts to the end of this function, so it is free again before the test runs its
    // command.
    auto state = r.relay.lock_state();
    state->pending_pairing.emplace();
    state->pending_pairing->phone_id = "phone-a";
    state->pending_pairing->comparison_code = std::move(code);
  }
  // Runs the command and tells whether it woke the notifier (taking the permit).
  std::pair<std::expected<void, std::string>, bool> run(std::string_view command) {
    // The order matters: the pending flag is read after the command and before the wait. The
    // wait's deadline is the present moment, so it does not block; it only takes the permit, which
    // would otherwise make the next run report a wake of its own.
    auto done = relay_command(r.relay, command);
    const bool woke = r.relay.changes().pending();
    (void)r.relay.changes().wait_until(r.clock, r.clock.now(), {});
    return {std::move(done), woke};
  }
  // What the lease's fetcher was told: the hand-back's reason, or "" when nothing came.
  std::string handed_back(std::size_t receiver) {
    // A receiver holds its messages until they are read, and reading takes one away, so a second
    // call for the same receiver asks for the next message.
    auto message = r.receivers.at(receiver).try_recv();
    if (!message) return "";
    const auto* back = std::get_if<er::HandedBack>(&*message);
    // A message of another kind gives "(staged)", which equals neither a hand-back reason nor the
    // "" of silence, so a test comparing reasons fails on it.
    return back != nullptr ? back->reason : "(staged)";
  }

  er::test::RelayDownloads r;
  // The fixture shares ownership with the relay, so the stored values can still be read after a
  // test has set the relay's account to null.
  std::shared_ptr<er::test::MemoryAccount> account = std::make_shared<er::test::MemoryAccount>();
};

// The cases cover two errors: a text that is not exactly a command ("Pause", "" and "pause " with
// its trailing blank) and a pairing command with no pairing ready for it. For approval, a pairing
// without a comparison code counts as none.
TEST_F(RelayCommand, FailuresChangeNothingAndWakeNothing) {
  struct Case {
    const char* name;
    std::function<void(RelayCommand&)> arrange;
    std::string_view command;
    std::string_view error;
  };
  const Case cases[] = {
      {"a capital letter", [](RelayCommand&) {}, "Pause", kUnknownRelayCommand},
      {"an empty text", [](RelayCommand&) {}, "", kUnknownRelayCommand},
      {"a longer text", [](RelayCommand&) {}, "pause ", kUnknownRelayCommand},
      {"approval without a pairing", [](RelayCommand&) {}, "approve_pairing", kNoPairingWaiting},
      {"approval before the code", [](RelayCommand& t) { t.pending_pairing(std::nullopt); }, "approve_pairing",
       kNoPairingWaiting},
      {"rejection without a pairing", [](RelayCommand&) {}, "reject_pairing", kNoPairingWaiting},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one relay, so the pairing left by an earlier case is dropped first. The lock
    // is a temporary and ends with the statement.
    r.relay.lock_state()->pending_pairing.reset();
    c.arrange(*this);
    (void)r.relay.changes().wait_until(r.clock, r.clock.now(), {});
    // The permit was emptied just before this, after the case was arranged, so woke speaks of the
    // command alone.
    auto [done, woke] = run(c.command);
    ASSERT_FALSE(done.has_value());
    EXPECT_EQ(done.error(), c.error);
    EXPECT_FALSE(woke);
    // Locked after the command has returned and released at the end of the round, before the next
    // case locks the state again.
    auto state = r.relay.lock_state();
    EXPECT_FALSE(state->paused);
    // Entered for the case whose pairing has no code yet; the refused approval must not have
    // marked it.
    if (state->pending_pairing) {
      EXPECT_FALSE(state->pending_pairing->approved_here) << "the pairing stays as it was";
    }
  }
}

TEST_F(RelayCommand, ApprovalMarksThePairingWithItsCodeApprovedHere) {
  // With a code present the same command that failed above succeeds.
  pending_pairing("042137");
  auto [done, woke] = run("approve_pairing");
  ASSERT_TRUE(done.has_value());
  EXPECT_TRUE(woke);
  auto state = r.relay.lock_state();
  ASSERT_TRUE(state->pending_pairing.has_value()) << "completing it is the loop's, with the phone's own approval";
  EXPECT_TRUE(state->pending_pairing->approved_here);
}

TEST_F(RelayCommand, PauseResumeAndTheSameNetworkAcknowledgement) {
  EXPECT_TRUE(run("pause").second);
  EXPECT_TRUE(r.relay.lock_state()->paused);
  EXPECT_TRUE(run("resume").second);
  EXPECT_FALSE(r.relay.lock_state()->paused);
  // Acknowledging again is no error and wakes the loop again, though the flag was already set.
  for (int twice = 0; twice < 2; ++twice) {
    auto [done, woke] = run("acknowledge_same_network");
    EXPECT_TRUE(done.has_value());
    EXPECT_TRUE(woke);
    EXPECT_TRUE(r.relay.lock_state()->same_network_acknowledged);
  }
}

TEST_F(RelayCommand, DisableHandsEveryLeaseBackAndForgetsTheSwitchEnableStoresItAgain) {
  // Being enabled is stored as "1"; the check before the command makes sure that the missing value
  // afterwards was removed and not simply never written.
  r.relay.set_enabled(true);
  r.begin("a", 100 * kMiB);
  r.begin("b", 100 * kMiB);
  // The assignment's number is kept because it names the lease in the released set and the chunk
  // in the download's state.
  const std::uint64_t first = r.assign("a", 0, kMiB);
  r.assign("b", 0, kMiB);
  ASSERT_EQ(account->load_value("relay-enabled"), "1");

  auto [done, woke] = run("disable");
  ASSERT_TRUE(done.has_value());
  EXPECT_TRUE(woke);
  EXPECT_FALSE(r.relay.enabled());
  // Disabling removes the stored value rather than writing an "off" value.
  EXPECT_EQ(account->load_value("relay-enabled"), std::nullopt);
  EXPECT_EQ(handed_back(0), kRelayDisabledReason);
  EXPECT_EQ(handed_back(1), kRelayDisabledReason);
  {
    // The block ends the lock before "enable" runs. Both leases are gone, and the first is
    // followed further: its download and assignment are noted as released and its chunk is marked
    // failed.
    auto state = r.relay.lock_state();
    EXPECT_TRUE(state->leases.empty());
    EXPECT_TRUE(state->released.contains({"a", first}));
    EXPECT_EQ(state->downloads.at("a").chunks.at(first).state, er::ChunkState::failed);
  }

  ASSERT_TRUE(run("enable").first.has_value());
  EXPECT_TRUE(r.relay.enabled());
  EXPECT_EQ(account->load_value("relay-enabled"), "1");
}

TEST_F(RelayCommand, DisconnectWithoutAPhoneChangesNothing) {
  r.begin("a", 100 * kMiB);
  r.assign("a", 0, kMiB);
  // The list holds a phone that is not the active one, so the command must not fall back to
  // forgetting a known phone.
  account->store_value("relay-phones", R"([["phone-b","Tablet"]])");
  for (std::string_view command : {"disconnect", "forget_phone"}) {
    SCOPED_TRACE(command);
    auto [done, woke] = run(command);
    ASSERT_TRUE(done.has_value());
    // The command succeeds and wakes the loop even with nothing to disconnect; the lease stays and
    // its receiver hears nothing.
    EXPECT_TRUE(woke);
    EXPECT_EQ(r.relay.lock_state()->leases.size(), 1u);
    EXPECT_EQ(handed_back(0), "");
    EXPECT_EQ(account->load_value("relay-phones"), R"([["phone-b","Tablet"]])");
  }
}

TEST_F(RelayCommand, DisconnectForgetsThePhoneItsKeyAndItsPlaceAmongTheKnownPhones) {
  for (std::string_view command : {"disconnect", "forget_phone"}) {
    SCOPED_TRACE(command);
    // Both commands must do the same work, so the phone is paired afresh for each: the round
    // before has removed its key and its list entry.
    pair_phone();
    r.begin("a", 100 * kMiB);
    // Taken before the range is assigned, so in the second round it points at the new lease's
    // receiver and not at the one already read.
    const std::size_t receiver = r.receivers.size();
    r.assign("a", 0, kMiB);

    auto [done, woke] = run(command);
    ASSERT_TRUE(done.has_value());
    EXPECT_TRUE(woke);
    EXPECT_FALSE(r.relay.lock_state()->active_phone.has_value());
    EXPECT_TRUE(r.relay.lock_state()->leases.empty());
    EXPECT_EQ(handed_back(receiver), kPhoneRemovedReason);
    EXPECT_EQ(account->load_value("relay-pair-phone-a"), std::nullopt);
    EXPECT_EQ(account->load_value("relay-phones"), R"([["phone-b","Tablet"]])");
    EXPECT_EQ(r.relay.paired_phones(), (std::vector<er::PairedPhone>{{"phone-b", "Tablet"}}));
  }
}

// Without an account provider nothing can be forgotten in the stored values, but the phone's
// leases are handed back all the same: their ranges go back to this computer's workers.
TEST_F(RelayCommand, DisconnectWithoutAProviderStillHandsThePhonesLeasesBack) {
  pair_phone();
  // The account is taken away after pairing, so the key and the list are in it while the relay can
  // no longer reach them.
  r.relay.set_account(nullptr);
  r.begin("a", 100 * kMiB);
  const std::uint64_t assignment = r.assign("a", 0, kMiB);

  auto [done, woke] = run("disconnect");
  ASSERT_TRUE(done.has_value());
  EXPECT_TRUE(woke);
  EXPECT_EQ(handed_back(0), kPhoneRemovedReason);
  auto state = r.relay.lock_state();
  EXPECT_FALSE(state->active_phone.has_value());
  EXPECT_TRUE(state->leases.empty());
  EXPECT_TRUE(state->released.contains({"a", assignment}));
  EXPECT_EQ(state->downloads.at("a").chunks.at(assignment).state, er::ChunkState::failed);
  EXPECT_EQ(account->load_value("relay-pair-phone-a"), std::string(32, 'k')) << "no provider, nothing forgotten";
}

TEST_F(RelayCommand, RejectionWithoutAChannelDropsThePairingAllTheSame) {
  // No channel to a phone is set up, so the rejection has nobody to tell; the pairing must go
  // regardless.
  pending_pairing("042137");
  auto [done, woke] = run("reject_pairing");
  ASSERT_TRUE(done.has_value());
  EXPECT_TRUE(woke);
  EXPECT_FALSE(r.relay.lock_state()->pending_pairing.has_value());
}

// Each success ends the service loop's wait: with the manual clock standing still, its next tick
// comes at once instead of after its 900 ms.
TEST(RelayCommandLoop, EverySuccessWakesTheServiceLoop) {
  // The clock and the relay are declared before the thread that uses them. Locals are destroyed in
  // reverse order, so the jthread asks for its stop and joins while both still exist.
  concurrency::ManualClock clock;
  er::Relay relay{er::RelayOptions{.clock = &clock}};
  auto account = std::make_shared<er::test::MemoryAccount>();
  account->set_user(std::nullopt);  // signed out: a tick touches no network and no USB
  relay.set_account(account);
  // The lease that "disable" hands back, opened before the loop runs.
  auto progress = std::make_shared<er::AtomicProgress>();
  relay.begin_download("a", er::DownloadStart{std::nullopt, "a.bin", 100 * kMiB, progress,
                                              std::make_shared<er::RelayCounters>()});
  // The lease is held to the end of the test, since its messages are read after the loop has gone
  // through all the cases.
  auto lease = relay.assign_range("a", json::Object{}, 0, kMiB);

  er::test::Ticks ticks;
  std::jthread loop([&](std::stop_token stop) {
    er::service::ServiceLoopOptions options;
    // A fixed empty network replaces the reading of the computer's real one, so the ticks do not
    // depend on where the test runs.
    options.read_network = [] { return er::netinfo::PcNetwork{}; };
    options.on_tick = [&] { ticks.add(); };
    er::service::relay_service_loop(relay, std::move(options), stop);
  });

  struct Case {
    std::string_view command;
    std::function<void()> arrange;  // while the loop waits; the loop signed out drops phone and pairing
  };
  auto pairing = [&] {
    auto state = relay.lock_state();
    state->pending_pairing.emplace();
    // Without a code "approve_pairing" would fail, and the case needs a success.
    state->pending_pairing->comparison_code = "042137";
  };
  auto phone = [&] {
    auto state = relay.lock_state();
    state->active_phone.emplace();
    state->active_phone->device_id = "phone-a";
  };
  const Case cases[] = {
      {"pause", {}},          {"resume", {}},          {"enable", {}},          {"disable", {}},
      {"acknowledge_same_network", {}}, {"acknowledge_same_network", {}}, {"approve_pairing", pairing},
      {"reject_pairing", pairing},      {"disconnect", {}},             {"disconnect", phone},
      {"forget_phone", phone},
  };
  const auto start = clock.now();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command));
    // The loop must be back in its wait with the last permit used up before the count is read. The
    // clock does not move, so a tick beyond that count can come only from this case's command.
    ASSERT_TRUE(clock.wait_blocked(1));  // the loop waits out its tick on the clock
    ASSERT_FALSE(relay.changes().pending());
    const std::size_t seen = ticks.count();
    if (c.arrange) c.arrange();
    ASSERT_TRUE(relay_command(relay, c.command).has_value());
    EXPECT_TRUE(ticks.wait_until([&] { return ticks.count() > seen; }));
  }
  EXPECT_EQ(clock.now(), start) << "no time passed on the loop's clock";
  // "disable" was the fourth command; its message has waited in the lease's queue since then.
  auto message = lease.messages.try_recv();
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(std::get<er::HandedBack>(*message).reason, kRelayDisabledReason);
}

}  // namespace
}  // namespace nuvex::app::relay
