/*
 * Drives the relay's pairing and restore steps through PairingRig, which records outgoing messages
 * and has a clock the tests move by hand. start_pairing() sends a pair_req, the phone's pair_resp
 * brings the key and the comparison code, and pair_ok or pair_no carries the phone's decision.
 * PhoneSide plays the phone and works out its own code and control key from the request, so the
 * two sides can be compared. The restore tests cover the other outcome of start_pairing(): a known
 * phone with a stored key of 32 bytes becomes the active phone without a new pairing.
 */
#include <gtest/gtest.h>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-engine/relay/wire/canonical_base64.hpp"
#include "nuvex-engine/relay/wire/key_agreement.hpp"
#include "nuvex-engine/relay/wire/key_schedule.hpp"
#include "nuvex-engine/relay/wire/pairing.hpp"
#include "support/pairing_rig.hpp"

namespace nuvex::engine::relay::test {
namespace {

using namespace std::chrono_literals;

json::Value android(std::string_view name = "Pixel 8") { return json::Object{{"platform", "android"}, {"name", name}}; }

// A missing member and one that is not text both become "(none)", so a mismatch shows up in the
// comparison instead of a null pointer being followed.
std::string text(const json::Value& payload, std::string_view key) {
  const json::Value* member = payload.find(key);
  return member != nullptr && member->as_string() != nullptr ? *member->as_string() : "(none)";
}

// A rig carries its pending pairing and its sent messages from one step to the next. Tests that
// loop over independent cases therefore make a new rig for each case instead of using this one.
class Pairing : public ::testing::Test {
 protected:
  // Offers a pairing to "phone-1" (Android, online, on USB) and gives the "pair_req" payload.
  json::Value offer() {
    rig.online("phone-1", android(), true);
    rig.start_pairing();
    EXPECT_EQ(rig.sent.size(), 1u);
    // EXPECT_EQ does not stop the test, so an offer that was not sent gives back an empty value
    // rather than reading from an empty list.
    return rig.sent.empty() ? json::Value() : rig.sent.back().payload;
  }

  PairingRig rig;
};

TEST_F(Pairing, OffersTheUnknownAndroidPhoneOnUsbWithAFreshKeyAndNonce) {
  const json::Value request = offer();
  ASSERT_EQ(rig.sent[0].event, "pair_req");
  EXPECT_EQ(text(request, "to"), "phone-1");
  EXPECT_EQ(text(request, "from"), "pc-device");
  EXPECT_EQ(text(request, "name"), "Test PC");
  const auto pub = wire::from_canonical_base64(text(request, "pub"));
  ASSERT_TRUE(pub);
  EXPECT_EQ(pub->size(), 91u);
  EXPECT_TRUE(pub->starts_with(wire::public_key_header()));
  EXPECT_EQ(wire::from_canonical_base64(text(request, "nonce"))->size(), 32u);
  // The five members are to, from, name, pub and nonce. A field added to the offer has to be added
  // to this test as well.
  EXPECT_EQ(request.as_object()->size(), 5u);
  const auto pending = rig.pending();
  ASSERT_TRUE(pending);
  EXPECT_EQ(pending->phone_id, "phone-1");
  EXPECT_EQ(pending->phone_name, "Pixel 8");
  EXPECT_EQ(pending->started, rig.clock.now());
  EXPECT_EQ(pending->computer_public_key, *pub);
  // The key and the code wait for pair_resp and phone_pairing_id waits for pair_ok, so a fresh
  // offer has none of them.
  EXPECT_FALSE(pending->pair_key || pending->comparison_code || pending->phone_pairing_id || pending->approved_here);
}

// An offer needs a presence object with platform "android", a USB connection and an id outside the
// known list. The name is optional: when missing or not text it becomes "Android phone". Being
// known blocks the offer even when no key is stored, so such a phone is neither restored nor
// offered a pairing.
TEST(PairingOffer, GoesOnlyToAnAndroidPhoneOnUsbOutsideTheKnownList) {
  const struct {
    const char* name;
    json::Value presence;
    bool usb;
    bool known;
    bool offered;
    const char* phone_name;
  } cases[] = {
      {"android, online and on USB", android(), true, false, true, "Pixel 8"},
      {"a presence without a name", json::Object{{"platform", "android"}}, true, false, true, "Android phone"},
      {"a name that is not text", json::Object{{"platform", "android"}, {"name", 7}}, true, false, true, "Android phone"},
      {"online but not on USB", android(), false, false, false, ""},
      {"another platform", json::Object{{"platform", "windows"}}, true, false, false, ""},
      {"a presence that is not an object", json::Value("android"), true, false, false, ""},
      {"known, without a stored key", android(), true, true, false, ""},
  };
  for (const auto& c : cases) {
    PairingRig rig;
    if (c.known) rig.know({{"phone-1", std::nullopt}});
    rig.online("phone-1", c.presence, c.usb);
    rig.start_pairing();
    EXPECT_EQ(rig.sent.size(), c.offered ? 1u : 0u) << c.name;
    const auto pending = rig.pending();
    EXPECT_EQ(pending.has_value(), c.offered) << c.name;
    if (pending) {
      EXPECT_EQ(pending->phone_name, c.phone_name) << c.name;
    }
    EXPECT_FALSE(rig.relay.lock_state()->active_phone) << c.name;
  }
}

// The pending pairing is recorded even when nothing can be sent, and from then on its age decides.
// Opening the channel does not send it late; a new offer has to wait until this one is dropped.
TEST_F(Pairing, WithoutAChannelTheOfferStaysPendingAndUnsent) {
  rig.channel_open = false;
  rig.online("phone-1", android(), true);
  rig.start_pairing();
  EXPECT_TRUE(rig.sent.empty());
  EXPECT_TRUE(rig.pending());
  rig.channel_open = true;
  rig.start_pairing();  // still young: nothing is resent
  EXPECT_TRUE(rig.sent.empty());
}

TEST_F(Pairing, TheResponseGivesBothSidesTheSameCode) {
  // The phone's nonce is taken at the length it decodes to, from 0 to 200 bytes here, while the
  // computer's own is 32. An empty nonce must not be mistaken for a missing one.
  for (const std::string& nonce : {std::string(), std::string(1, 'n'), std::string(32, 'n'), std::string(200, 'n')}) {
    PairingRig fresh;
    fresh.online("phone-1", android(), true);
    fresh.start_pairing();
    const json::Value request = fresh.sent.at(0).payload;
    const PhoneSide phone = PhoneSide::make("phone-1", nonce);
    fresh.deliver("pair_resp", phone.response(request));
    const auto pending = fresh.pending();
    ASSERT_TRUE(pending && pending->comparison_code) << nonce.size();
    EXPECT_EQ(*pending->comparison_code, phone.code(request)) << "phone nonce of " << nonce.size() << " bytes";
    EXPECT_EQ(pending->comparison_code->size(), 6u);
    // The pair key is not compared directly. It goes through control_key(), and the result must
    // equal what PhoneSide works out from the request on its own.
    EXPECT_EQ(std::string(wire::control_key(pending->pair_key->view()).view()), phone.control_key(request));
    EXPECT_EQ(fresh.sent.size(), 1u);  // nothing is sent in answer
  }
}

// Two kinds of bad response are kept apart. Text that does not decode leaves the offer waiting, so
// a good response can still follow; a response with no pub at all ends the pairing.
TEST_F(Pairing, AResponseWithoutAKeyDropsThePairingOneThatIsNotBase64LeavesIt) {
  const json::Value request = offer();
  const PhoneSide phone = PhoneSide::make("phone-1");
  json::Value not_base64 = phone.response(request);
  not_base64.as_object()->insert_or_assign("pub", "not base64!");
  rig.deliver("pair_resp", not_base64);
  ASSERT_TRUE(rig.pending());
  EXPECT_FALSE(rig.pending()->comparison_code);
  json::Value bad_nonce = phone.response(request);
  // This looks like Base64 but has bits set after its one byte, so the canonical decoder refuses
  // it. The offer has to outlive this as well, although the key beside it is good.
  bad_nonce.as_object()->insert_or_assign("nonce", "QR==");
  rig.deliver("pair_resp", bad_nonce);
  ASSERT_TRUE(rig.pending());

  json::Value no_key = phone.response(request);
  no_key.as_object()->erase("pub");
  rig.deliver("pair_resp", no_key);
  EXPECT_FALSE(rig.pending());
  EXPECT_FALSE(rig.relay.lock_state()->pairing_message);  // nothing is shown
  EXPECT_EQ(rig.sent.size(), 1u);
}

// The first key is the 26 header bytes and 64 more, one short of 91. The second has the full
// length and the 0x04 of an uncompressed point, but X and Y made of 0x01 bytes are not on the
// curve, so it gets as far as the agreement. Both decode as Base64, and a decoded key that cannot
// be used drops the pairing.
TEST_F(Pairing, KeysOfAnotherFormDropThePairing) {
  const struct {
    const char* name;
    std::string key;
  } cases[] = {
      {"a 90-byte key", std::string(wire::public_key_header()) + std::string(64, '\x04')},
      {"a point off the curve", std::string(wire::public_key_header()) + '\x04' + std::string(64, '\x01')},
  };
  for (const auto& c : cases) {
    PairingRig fresh;
    fresh.online("phone-1", android(), true);
    fresh.start_pairing();
    json::Value response = PhoneSide::make("phone-1").response(fresh.sent.at(0).payload);
    response.as_object()->insert_or_assign("pub", wire::to_base64(c.key));
    fresh.deliver("pair_resp", response);
    EXPECT_FALSE(fresh.pending()) << c.name;
  }
}

TEST_F(Pairing, ASecondResponseIsIgnored) {
  const json::Value request = offer();
  const PhoneSide phone = PhoneSide::make("phone-1");
  rig.deliver("pair_resp", phone.response(request));
  const std::string code = *rig.pending()->comparison_code;
  // Sender and request are right and the nonce is a different one, so accepting this response
  // would change the code. The first response must win, because its code may already be on show
  // for comparison.
  rig.deliver("pair_resp", PhoneSide::make("phone-1", "other").response(request));
  ASSERT_TRUE(rig.pending());
  EXPECT_EQ(*rig.pending()->comparison_code, code);
}

// A message counts when "to" is this computer's id as text, "from" is the phone that was offered
// the pairing, and the event is a known one. Each lambda edits its own p, since the unchanged
// response is still needed for the last step.
TEST_F(Pairing, MessagesForAnotherDeviceOrFromAnotherDeviceAreIgnored) {
  const json::Value request = offer();
  const PhoneSide phone = PhoneSide::make("phone-1");
  const json::Value good = phone.response(request);
  const struct {
    const char* name;
    std::string event;
    json::Value payload;
  } ignored[] = {
      {"to another computer", "pair_resp", [&] { json::Value p = good; p.as_object()->insert_or_assign("to", "pc-2"); return p; }()},
      {"without a receiver", "pair_resp", [&] { json::Value p = good; p.as_object()->erase("to"); return p; }()},
      {"a receiver that is not text", "pair_resp", [&] { json::Value p = good; p.as_object()->insert_or_assign("to", 1); return p; }()},
      {"not an object", "pair_resp", json::Value("pc-device")},
      {"from another phone", "pair_resp", [&] { json::Value p = good; p.as_object()->insert_or_assign("from", "phone-2"); return p; }()},
      {"a decline from another phone", "pair_no", json::Object{{"to", "pc-device"}, {"from", "phone-2"}}},
      {"a decline without a sender", "pair_no", json::Object{{"to", "pc-device"}}},
      {"an approval from another phone", "pair_ok", json::Object{{"to", "pc-device"}, {"from", "phone-2"}, {"pairingId", "x"}}},
      {"another event", "pair_maybe", good},
  };
  for (const auto& m : ignored) {
    rig.deliver(m.event, m.payload);
    const auto pending = rig.pending();
    ASSERT_TRUE(pending) << m.name;
    EXPECT_FALSE(pending->comparison_code || pending->phone_pairing_id) << m.name;
  }
  // The unchanged response is accepted at the end, which shows that the rows were refused for
  // their changes and left the pairing usable.
  rig.deliver("pair_resp", good);
  EXPECT_TRUE(rig.pending()->comparison_code);
}

// pair_ok and pair_resp may come in either order. The early id is stored in phone_pairing_id and
// survives the response.
TEST_F(Pairing, AnApprovalBeforeTheResponseIsKeptAndALaterOneReplacesIt) {
  const json::Value request = offer();
  rig.deliver("pair_ok", json::Object{{"to", "pc-device"}, {"from", "phone-1"}, {"pairingId", "early"}});
  auto pending = rig.pending();
  EXPECT_EQ(pending->phone_pairing_id, "early");
  EXPECT_FALSE(pending->pair_key);  // completion still waits for the key
  rig.deliver("pair_resp", PhoneSide::make("phone-1").response(request));
  EXPECT_EQ(rig.pending()->phone_pairing_id, "early");
  // A later approval overwrites the stored id even when its own is not text: 5 clears "early"
  // instead of leaving it in place.
  rig.deliver("pair_ok", json::Object{{"to", "pc-device"}, {"from", "phone-1"}, {"pairingId", 5}});
  EXPECT_FALSE(rig.pending()->phone_pairing_id);
}

// A decline leaves a text in pairing_message, unlike a response without a key, which drops the
// pairing silently.
TEST_F(Pairing, ADeclineOnThePhoneDropsThePairingWithAMessage) {
  const json::Value request = offer();
  rig.deliver("pair_resp", PhoneSide::make("phone-1").response(request));
  rig.deliver("pair_no", json::Object{{"to", "pc-device"}, {"from", "phone-1"}});
  EXPECT_FALSE(rig.pending());
  EXPECT_EQ(rig.relay.lock_state()->pairing_message, "Pairing was declined on the phone");
}

// The limit is exact: 1 ns before 150 s the offer stands, and at 150 s it is dropped. While it
// stands, start_pairing() can be called again without resending, and a second phone on USB gets
// nothing.
TEST_F(Pairing, OneOfferStandsFor150SecondsEvenAgainstAnotherDevice) {
  const json::Value first = offer();
  rig.deliver("pair_resp", PhoneSide::make("phone-1").response(first));
  rig.online("phone-2", android("Other"), true);
  rig.clock.advance(150s - 1ns);
  rig.start_pairing();
  EXPECT_EQ(rig.sent.size(), 1u);
  EXPECT_EQ(rig.pending()->phone_id, "phone-1");
  rig.clock.advance(1ns);  // 150 s: dropped though its code shows, and a new offer at once
  rig.start_pairing();
  ASSERT_EQ(rig.sent.size(), 2u);
  const auto pending = rig.pending();
  // Both phones are still online on USB, so the test leaves open which of them the new offer goes
  // to.
  ASSERT_TRUE(pending);
  EXPECT_FALSE(pending->comparison_code);
  EXPECT_EQ(pending->started, rig.clock.now());
  EXPECT_NE(text(rig.sent[1].payload, "nonce"), text(first, "nonce"));
}

TEST_F(Pairing, AnOfferStartedInTheClocksFutureIsKept) {
  offer();
  // This makes the offer's age minus one hour, which must count as young and not as expired. The
  // lock is held for this statement alone, so it is free again before start_pairing() runs.
  rig.relay.lock_state()->pending_pairing->started = rig.clock.now() + 1h;
  rig.start_pairing();
  EXPECT_EQ(rig.sent.size(), 1u);
}

// The known list is searched in its own order, not in the order the phones came online. Entries
// that are offline, have no key or have a key of another length than 32 bytes are passed over.
// With b before a in the list and both online, b is restored although a came online first.
TEST(PairingRestore, TheFirstKnownPhoneOnlineWithA32ByteKeyIsRestored) {
  const std::string key(32, 'K');
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::optional<std::string>>> known;
    std::vector<std::string> online;
    std::optional<std::string> restored;
  } cases[] = {
      {"31 bytes, then a good key", {{"a", std::string(31, 'K')}, {"b", key}}, {"a", "b"}, "b"},
      {"33 bytes, then a good key", {{"a", std::string(33, 'K')}, {"b", key}}, {"a", "b"}, "b"},
      {"no key, then a good key", {{"a", std::nullopt}, {"b", key}}, {"a", "b"}, "b"},
      {"two online: the earlier in the list", {{"b", key}, {"a", key}}, {"a", "b"}, "b"},
      {"the earlier is offline", {{"a", key}, {"b", key}}, {"b"}, "b"},
      {"none online", {{"a", key}}, {}, std::nullopt},
      {"only a short key", {{"a", std::string(31, 'K')}}, {"a"}, std::nullopt},
  };
  for (const auto& c : cases) {
    PairingRig rig;
    rig.know(c.known);
    for (const auto& id : c.online) rig.online(id, android(), false);  // restoring needs no USB
    rig.start_pairing();
    // The state stays locked until the end of the iteration, and the checks below read it through
    // this guard.
    auto state = rig.relay.lock_state();
    EXPECT_EQ(state->active_phone.has_value(), c.restored.has_value()) << c.name;
    EXPECT_FALSE(state->pending_pairing) << c.name;  // known phones are never offered a pairing
    // A disagreement is already reported above. Only rows with a restored phone on both sides have
    // something left to compare.
    if (!state->active_phone || !c.restored) continue;
    const ActivePhone& phone = *state->active_phone;
    EXPECT_EQ(phone.device_id, *c.restored) << c.name;
    EXPECT_EQ(phone.name, "Phone " + *c.restored) << c.name;
    // What is stored for a known phone is the pair key; the active phone holds the control key
    // derived from it.
    EXPECT_EQ(phone.control_key, wire::control_key(key)) << c.name;
    EXPECT_EQ(phone.highest_status_seq, 0u);
    EXPECT_FALSE(phone.status);
    // This time comes from rig.wall, unlike the start of an offer, which comes from rig.clock.
    EXPECT_EQ(phone.online_since, rig.wall);
  }
}

// Restoring a known phone neither needs nor clears a pending pairing; the two can exist side by
// side.
TEST(PairingRestore, LeavesAPendingPairingAloneAndOffersNothingWhileAPhoneIsActive) {
  PairingRig rig;
  rig.online("phone-1", android(), true);
  rig.start_pairing();
  ASSERT_TRUE(rig.pending());
  rig.know({{"known", std::string(32, 'K')}});
  rig.online("known", android(), false);
  rig.start_pairing();
  EXPECT_EQ(rig.relay.lock_state()->active_phone->device_id, "known");
  EXPECT_EQ(rig.pending()->phone_id, "phone-1");
  // An hour is well past the 150 s limit. With a phone active, start_pairing() still neither drops
  // the old offer nor makes one to phone-2.
  rig.clock.advance(1h);
  rig.online("phone-2", android(), true);
  rig.start_pairing();
  EXPECT_EQ(rig.sent.size(), 1u);
  EXPECT_EQ(rig.pending()->phone_id, "phone-1");
}

}  // namespace
}  // namespace nuvex::engine::relay::test
