/*
 * Checks the last step of pairing, in which a pairing waiting in the relay's state is confirmed
 * with the account and then stored. The step goes through gates in order: approval on this PC, a
 * pairing id that matches the key, and the account's answer. Each test changes one of these and
 * looks at what remains in the state, what the account was asked or given, and what was broadcast.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-engine/relay/relay.hpp"
#include "nuvex-engine/relay/service/pairing_completion.hpp"
#include "nuvex-engine/relay/stored_values.hpp"
#include "nuvex-engine/relay/wire/key_schedule.hpp"
#include "support/memory_account.hpp"

namespace nuvex::engine::relay::test {
namespace {

// The phone's pairing id must be the one derived from these bytes, and after a success the same
// bytes must be found in the account's store.
const wire::SecretBytes kPairKey(std::string(32, '\x5a'));

// A relay with an approved pairing of "phone-9" ("Pixel 9"), and the broadcasts it sends.
class PairingCompletion : public ::testing::Test {
 protected:
  void SetUp() override {
    relay.set_account(account_share);
    pend(wire::pairing_id(kPairKey));
  }
  // Replaces whatever pairing is waiting, so a test can call it again to override the valid one
  // from SetUp.
  void pend(std::string phone_pairing_id, bool approved = true) {
    wire::PendingPairing pending;
    pending.phone_id = "phone-9";
    pending.phone_name = "Pixel 9";
    pending.pair_key = kPairKey;
    pending.phone_pairing_id = std::move(phone_pairing_id);
    pending.approved_here = approved;
    relay.lock_state()->pending_pairing = std::move(pending);
  }
  void complete() {
    // Supplies a sender that records each event and its payload as one line of text, and reports
    // it as sent.
    service::complete_pairing(relay, account, [this]() -> std::optional<wire::Broadcaster> {
      return [this](std::string_view event, json::Value payload) {
        sent.push_back(std::string(event) + " " + json::to_text(payload));
        return true;
      };
    });
  }

  // Declared before the relay, which is given a pointer to it and must be destroyed first.
  concurrency::ManualClock clock;
  Relay relay{RelayOptions{.clock = &clock}};
  std::shared_ptr<MemoryAccount> account_share = std::make_shared<MemoryAccount>();
  MemoryAccount& account = *account_share;
  std::vector<std::string> sent;
};

TEST_F(PairingCompletion, AnotherPairingIdDropsThePairingWithoutAWordOrAQuestion) {
  pend("not-the-key's-id");
  // The account would say yes, so only the differing id can be the cause of the drop.
  account.set_paired(true);
  complete();
  EXPECT_FALSE(relay.lock_state()->pending_pairing);
  EXPECT_FALSE(relay.lock_state()->pairing_message);
  EXPECT_TRUE(account.pairing_checks().empty());
  EXPECT_TRUE(sent.empty());
}

TEST_F(PairingCompletion, APhoneOfAnotherAccountIsRefusedWithTheReason) {
  account.set_paired(false);
  complete();
  EXPECT_FALSE(relay.lock_state()->pending_pairing);
  EXPECT_EQ(relay.lock_state()->pairing_message, "The phone is signed into a different VANDU account");
  // A refused phone must leave no key behind, or it could later be restored as if it had been
  // paired.
  EXPECT_FALSE(account.load_value("relay-pair-phone-9"));
  EXPECT_TRUE(sent.empty());
}

TEST_F(PairingCompletion, AFailedCheckKeepsThePairingForTheNextTick) {
  // An error is not a "no": the pairing stays, no message is shown, and the next call asks the
  // account again, which makes two checks.
  account.set_paired(std::unexpected(std::string("service unavailable")));
  complete();
  EXPECT_TRUE(relay.lock_state()->pending_pairing);
  EXPECT_FALSE(relay.lock_state()->pairing_message);
  complete();
  EXPECT_EQ(account.pairing_checks().size(), 2u);
}

TEST_F(PairingCompletion, WaitsForTheApprovalHere) {
  pend(wire::pairing_id(kPairKey), false);
  account.set_paired(true);
  complete();
  EXPECT_TRUE(relay.lock_state()->pending_pairing);
  // The account isn't even asked before the user has approved.
  EXPECT_TRUE(account.pairing_checks().empty());
}

TEST_F(PairingCompletion, SuccessStoresTheKeyMovesARepairedPhoneToTheEndAndSaysPairOk) {
  // "phone-9" starts first in the list under an old name. Pairing it again must neither duplicate
  // it nor keep that name or place.
  account.store_value("relay-phones", paired_phones_text({{"phone-9", "Old name"}, {"phone-2", "Galaxy"}}));
  // A message left from an earlier attempt has to be cleared by the success.
  relay.lock_state()->pairing_message = "earlier words";
  account.set_paired(true);
  complete();
  EXPECT_EQ(account.load_value("relay-pair-phone-9"), std::string(32, '\x5a'));
  EXPECT_EQ(relay.paired_phones(), (std::vector<PairedPhone>{{"phone-2", "Galaxy"}, {"phone-9", "Pixel 9"}}));
  EXPECT_EQ(account.pairing_checks(),
            (std::vector<std::pair<std::string, std::string>>{{wire::pairing_id(kPairKey), "phone-9"}}));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], R"(pair_ok {"from":"pc-device","pairingId":")" + wire::pairing_id(kPairKey) + R"(","to":"phone-9"})");
  EXPECT_FALSE(relay.lock_state()->pending_pairing);
  EXPECT_FALSE(relay.lock_state()->pairing_message);
  EXPECT_FALSE(relay.lock_state()->active_phone);  // restored later from the stored key
}

}  // namespace
}  // namespace nuvex::engine::relay::test
