/*
 * Tests the sealed traffic between the relay and a restored phone in both directions. An incoming
 * "sync" carries a sealed JSON report, which must open under the control key with the right
 * associated data and have a rising sequence number before it changes the state or the leases. In
 * the other direction build_sync() gathers acknowledgements, assignments, cancels and finished
 * downloads from the relay's state into one sealed message with its own rising numbers. The
 * fixture derives its control key from the pair key it gives the rig, so it can seal as the phone
 * and open what is sent to it.
 */
#include <gtest/gtest.h>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-engine/relay/wire/coordination.hpp"
#include "nuvex-engine/relay/wire/key_schedule.hpp"
#include "nuvex-engine/relay/wire/sealed_message.hpp"
#include "support/pairing_rig.hpp"

namespace nuvex::engine::relay::test {
namespace {

using namespace std::chrono_literals;

// A known phone is restored only with a stored key of 32 bytes. With 31, for example, there would
// be no active phone and SetUp() would fail.
const std::string kPairKey(32, 'P');

// Callers pass *payload.find(...), so the member must exist; only a wrong type is turned into
// "(not text)".
std::string text_of(const json::Value& value) { return value.as_string() != nullptr ? *value.as_string() : "(not text)"; }

// A restored phone "phone-1", online, with its control key.
class PhoneSync : public ::testing::Test {
 protected:
  // The key and the presence must be in place before start_pairing(), which makes the phone active
  // from them. The assertion is fatal because the helpers below dereference active_phone;
  // GoogleTest skips the test body when SetUp() fails this way.
  void SetUp() override {
    rig.know({{"phone-1", kPairKey}});
    rig.online("phone-1", json::Object{{"platform", "android"}}, true);
    rig.start_pairing();
    ASSERT_TRUE(rig.relay.lock_state()->active_phone);
  }

  // The associated data reads sender, receiver and kind. It is a parameter so that a test can seal
  // a good report under data that does not fit it.
  std::string status(const json::Value& report, std::string_view ad = "phone-1|pc-device|status") {
    return wire::seal_message(control.view(), ad, json::to_text(report));
  }
  void send_status(const std::string& ct, std::string from = "phone-1") {
    rig.deliver("sync", json::Object{{"to", "pc-device"}, {"from", from}, {"ct", ct}, {"kind", "status"}});
  }
  std::uint64_t accepted_seq() { return rig.relay.lock_state()->active_phone->highest_status_seq; }

  PairingRig rig;
  wire::SecretBytes control = wire::control_key(kPairKey);
};

// The rows share one phone, so each depends on those before it. Until the 5 is accepted the mark
// stays at 0, since 0, -3, 5.5 and the text "5" are no positive whole numbers. After it another 5
// and a 4 change nothing, and numbers may be skipped: 1000 follows 6.
TEST_F(PhoneSync, StatusSequenceNumbersMustRiseFromOne) {
  const struct {
    const char* name;
    json::Value seq;
    std::uint64_t accepted_after;
  } steps[] = {
      {"0 is never accepted", 0, 0},
      {"a negative number", -3, 0},
      {"a float", 5.5, 0},
      {"a text", "5", 0},
      {"the first after a restore may be any value from 1", 5, 5},
      {"a replay", 5, 5},
      {"an older one", 4, 5},
      {"the next", 6, 6},
      {"a jump", 1000, 1000},
  };
  for (const auto& s : steps) {
    send_status(status(json::Object{{"seq", s.seq}, {"step", s.name}}));
    EXPECT_EQ(accepted_seq(), s.accepted_after) << s.name;
  }
  // The lock is taken after the loop, because accepted_seq() takes it on each call.
  const auto state = rig.relay.lock_state();
  EXPECT_EQ(text_of(*state->active_phone->status->report.find("step")), "a jump");
  EXPECT_EQ(state->active_phone->status->received, rig.clock.now());
}

TEST_F(PhoneSync, StatusesThatDoNotOpenOrComeFromElsewhereChangeNothing) {
  const json::Value report = json::Object{{"seq", 7}};
  // In the phone-2 row the associated data names the same sender as the envelope and the key is
  // the right one. It is therefore refused for not coming from the active phone, not for a
  // disagreement between the two.
  const struct {
    const char* name;
    std::string ct;
    std::string from;
  } ignored[] = {
      {"associated data naming the devices the other way round", status(report, "pc-device|phone-1|status"), "phone-1"},
      {"the coordination's associated data", status(report, "pc-device|phone-1|coord"), "phone-1"},
      {"sealed under another key", wire::seal_message(std::string(32, 'x'), "phone-1|pc-device|status", R"({"seq":7})"), "phone-1"},
      {"from a device that is not the active phone", status(json::Object{{"seq", 7}}, "phone-2|pc-device|status"), "phone-2"},
      {"a plaintext that is not JSON", wire::seal_message(control.view(), "phone-1|pc-device|status", "seq=7"), "phone-1"},
      {"not Base64", "%%%", "phone-1"},
  };
  for (const auto& m : ignored) {
    send_status(m.ct, m.from);
    EXPECT_EQ(accepted_seq(), 0u) << m.name;
    EXPECT_FALSE(rig.relay.lock_state()->active_phone->status) << m.name;
  }
  rig.deliver("sync", json::Object{{"to", "pc-device"}, {"from", "phone-1"}, {"ct", 5}});
  EXPECT_EQ(accepted_seq(), 0u);
  // The same report, properly sealed, is accepted, so the refused messages have left nothing
  // behind that blocks it.
  send_status(status(report));
  EXPECT_EQ(accepted_seq(), 7u);
}

TEST_F(PhoneSync, AnAcceptedStatusIsAppliedToTheLeases) {
  rig.relay.begin_download("dl-1", DownloadStart{std::nullopt, "file.bin", 8 * 1048576, std::make_shared<AtomicProgress>(),
                                                 std::make_shared<RelayCounters>()});
  // The relay chooses the assignment id. The phone quotes it together with the download id, and
  // that pair is the key under which the lease is found.
  const auto assigned = rig.relay.assign_range("dl-1", json::Object{}, 0, 1048576);
  send_status(status(json::Object{
      {"seq", 1},
      {"chunks", json::Array{json::Object{{"dl", "dl-1"}, {"id", assigned.assignment_id}, {"state", "ready"}, {"downloaded", 1048576}}}}}));
  auto state = rig.relay.lock_state();
  // One report updates two records: the state of the chunk in its download and the byte count in
  // its lease. The reported "ready" becomes ChunkState::downloaded.
  EXPECT_EQ(state->downloads.at("dl-1").chunks.at(assigned.assignment_id).state, ChunkState::downloaded);
  EXPECT_EQ(state->leases.at({"dl-1", assigned.assignment_id}).downloaded, 1048576u);
}

// Three conditions are tried one at a time: no open channel, no presence for the phone, and no
// active phone. Each earlier one is put right before the next, so each is enough by itself to keep
// build_sync() silent.
TEST_F(PhoneSync, NothingIsSentWithoutAChannelOrWhileThePhoneIsOffline) {
  rig.channel_open = false;
  rig.build_sync();
  EXPECT_TRUE(rig.sent.empty());
  rig.channel_open = true;
  rig.relay.lock_state()->presence.erase("phone-1");
  rig.build_sync();
  EXPECT_TRUE(rig.sent.empty());
  rig.relay.lock_state()->active_phone.reset();
  rig.online("phone-1", json::Object{}, true);
  rig.build_sync();
  EXPECT_TRUE(rig.sent.empty());
}

TEST_F(PhoneSync, TheCoordinationMessageIsSealedForThePhoneWithRisingNumbers) {
  rig.relay.set_enabled(true);
  {
    // One entry goes into each map so that its place in the message is known: sources become
    // "manifest", committed "ack", released "cancel" and finished "done". The block ends the lock
    // before the relay is called again.
    auto state = rig.relay.lock_state();
    state->pc_network = {"wifi", "192.168.1.1", "192.168.1.0/24"};
    state->sources["dl-0"] = json::Object{{"url", "https://example.test/zero.bin"}};
    state->committed[{"dl-0", 3}] = rig.clock.now();
    state->released[{"dl-2", 4}] = rig.clock.now();
    state->finished["dl-3"] = rig.clock.now();
  }
  // The range runs from 0 up to but not including 1048576, while the message gives the last byte,
  // 1048575, as "end". The offer itself goes into the manifest under "dl-1".
  const auto lease = rig.relay.assign_range(
      "dl-1", json::Object{{"url", "https://example.test/one.bin"}, {"headers", json::Object{{"User-Agent", "Vandu"}}}}, 0,
      1048576);
  // Wall time moves "ts" but not "seq": the 500 ms appear in a ts ending in 500, while the first
  // message's number ends in 001.
  rig.wall += 500ms;
  rig.build_sync();
  rig.build_sync();
  ASSERT_EQ(rig.sent.size(), 2u);
  const SentMessage& sync = rig.sent[0];
  EXPECT_EQ(sync.event, "sync");
  EXPECT_EQ(text_of(*sync.payload.find("to")), "phone-1");
  EXPECT_EQ(text_of(*sync.payload.find("from")), "pc-device");
  EXPECT_EQ(text_of(*sync.payload.find("kind")), "coord");
  EXPECT_EQ(sync.payload.as_object()->size(), 4u);
  const auto plaintext = wire::open_sealed(control.view(), "pc-device|phone-1|coord", text_of(*sync.payload.find("ct")));
  ASSERT_TRUE(plaintext);
  // The counter started at the relay's creation, 1767000000000 ms; the first message takes one more.
  const std::string id = std::to_string(lease.assignment_id);
  // The comparison is on exact text, so order and spacing count: keys are in byte order at each
  // depth and there is no white space. The id is spliced in because the relay chose it.
  EXPECT_EQ(plaintext->view(),
            R"({"ack":[["dl-0",3]],"assign":[{"dl":"dl-1","end":1048575,"id":)" + id +
                R"(,"start":0}],"cancel":[["dl-2",4]],"done":["dl-3"],"enabled":true,"kind":"coord",)"
                R"("manifest":{"dl-0":{"url":"https://example.test/zero.bin"},"dl-1":{"headers":{"User-Agent":"Vandu"},"url":"https://example.test/one.bin"}},)"
                R"("paused":false,"pc":{"gateway":"192.168.1.1","subnet":"192.168.1.0/24","transport":"wifi"},"seq":1767000000001,"ts":1767000000500})");
  const auto second = wire::open_sealed(control.view(), "pc-device|phone-1|coord", text_of(*rig.sent[1].payload.find("ct")));
  EXPECT_EQ(*json::parse(second->view())->find("seq")->as_u64(), 1767000000002u);
  // Unknown network facts go as null.
  rig.relay.lock_state()->pc_network = {};
  rig.build_sync();
  const auto third = wire::open_sealed(control.view(), "pc-device|phone-1|coord", text_of(*rig.sent[2].payload.find("ct")));
  EXPECT_EQ(*json::parse(third->view())->find("pc"), json::Value(json::Object{{"gateway", nullptr}, {"subnet", nullptr}, {"transport", nullptr}}));
}

// Headers of an offer reach the phone through the manifest, which is part of the sealed text. The
// test looks for the cookie on both sides: absent from the whole serialised envelope, present once
// the text is opened.
TEST_F(PhoneSync, AnOffersCookieTravelsOnlyInsideTheSealedText) {
  rig.relay.assign_range("dl-1",
                         json::Object{{"url", "https://example.test/one.bin"},
                                      {"headers", json::Object{{"cookie", "sid=secret-cookie"}}}},
                         0, 1048576);
  rig.build_sync();
  ASSERT_EQ(rig.sent.size(), 1u);
  const json::Value& payload = rig.sent[0].payload;
  std::vector<std::string> keys;
  for (const auto& [key, value] : *payload.as_object()) keys.push_back(key);
  // Naming the members, not just counting them, makes a new unsealed field fail the test.
  EXPECT_EQ(keys, (std::vector<std::string>{"ct", "from", "kind", "to"}));
  EXPECT_EQ(json::to_text(payload).find("sid=secret-cookie"), std::string::npos);
  const auto plaintext = wire::open_sealed(control.view(), "pc-device|phone-1|coord", text_of(*payload.find("ct")));
  ASSERT_TRUE(plaintext);
  EXPECT_NE(plaintext->view().find("sid=secret-cookie"), std::string_view::npos);
}

}  // namespace
}  // namespace nuvex::engine::relay::test
