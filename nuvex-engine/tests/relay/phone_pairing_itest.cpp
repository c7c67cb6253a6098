#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-engine/relay/fetcher/chunk_digest.hpp"
#include "nuvex-engine/relay/mtp/mtp_worker.hpp"
#include "nuvex-engine/relay/mtp/network_outbox_backend.hpp"
#include "nuvex-engine/relay/wire/coordination.hpp"
#include "nuvex-engine/relay/wire/key_schedule.hpp"
#include "nuvex-engine/relay/wire/pairing.hpp"
#include "support/channel_pump.hpp"
#include "support/memory_account.hpp"
#include "support/pairing_rig.hpp"
#include "support/phone_folders.hpp"
#include "support/realtime_fixture.hpp"
#include "testing/launchers/gtest_skip.hpp"
#include "testing/launchers/nginx.hpp"
#include "testing/launchers/relay_phone.hpp"

namespace nuvex::engine::relay::test {
namespace {

using namespace std::chrono_literals;
using testing::launchers::Nginx;
using testing::launchers::PhoneApp;
using testing::launchers::PhoneAppOptions;
using testing::launchers::RelayPhone;

constexpr const char* kPhone = "phone-sim";

std::string text_of(const json::Value& event, std::string_view key) {
  const json::Value* member = event.find(key);
  return member != nullptr && member->as_string() != nullptr ? *member->as_string() : "(none)";
}

std::uint64_t number_of(const json::Value& event, std::string_view key) {
  const json::Value* member = event.find(key);
  return member != nullptr && member->as_u64() != nullptr ? *member->as_u64() : 0;
}

// nginx's strong ETag of a file: its modification time and size in hexadecimal.
std::string nginx_etag(const std::filesystem::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  char text[64];
  std::snprintf(text, sizeof text, "\"%lx-%lx\"", static_cast<unsigned long>(info.st_mtime), static_cast<unsigned long>(info.st_size));
  return text;
}

// This computer on the stand-in's channel (presence from the pump) and the simulated phone app
// signed in to the same account, online and on "USB".
class PhonePairing : public RealtimeTest {
 protected:
  void SetUp() override {
    RealtimeTest::SetUp();
    outbox = folders.phone("pixel", kPhone);
    auto started = PhoneApp::start(PhoneAppOptions{.service = service->endpoint(),
                                                   .api_key = service->api_key(),
                                                   .ca_file = service->ca_file(),
                                                   .email = "someone@example.test",
                                                   .password = "secret",
                                                   .device_id = kPhone,
                                                   .outbox = outbox,
                                                   .routes = {{"https://origin.example.test", origin}}});
    if (!started && started.error().kind == testing::launchers::LaunchError::Kind::missing_binary) {
      GTEST_SKIP() << started.error().message;
    }
    ASSERT_TRUE(started) << started.error().message;
    phone = std::move(*started);
    ASSERT_TRUE(phone->next("joined")) << phone->errors();
    auto [channel, events] = open("pc-device");  // the pump takes the presence state at the join
    ASSERT_TRUE(channel.track_presence(json::Object{{"platform", "windows"}, {"deviceId", "pc-device"}}));
    relay.store_channel(channel);
    pump.emplace(relay, account, std::move(events));
    ASSERT_TRUE(pump->wait_until([&] { return relay.lock_state()->presence.contains(kPhone); }))
        << "the phone's presence never came";
    relay.lock_state()->usb[kPhone] = "Pixel 8";
  }

  void TearDown() override {
    pump.reset();
    relay.store_channel(std::nullopt);
  }

  // Offers the pairing and takes the code the phone prints.
  std::string offered_code() {
    wire::start_pairing(relay, account);
    auto code = phone->next("code");
    EXPECT_TRUE(code) << phone->errors();
    return code ? text_of(*code, "code") : "";
  }

  std::optional<wire::PendingPairing> pending_snapshot() { return pending_copy(relay); }

  std::string origin = "http://127.0.0.1:1";  // replaced by the tests that fetch
  PhoneFolders folders;
  std::filesystem::path outbox;
  concurrency::ManualClock clock;
  Relay relay{RelayOptions{.clock = &clock}};
  MemoryAccount account;
  std::unique_ptr<PhoneApp> phone;
  std::optional<ChannelPump> pump;
};

TEST_F(PhonePairing, BothScreensShowOneCodeAndADeclineOnThePhoneDropsThePairing) {
  const std::string code = offered_code();
  ASSERT_EQ(code.size(), 6u);
  ASSERT_TRUE(pump->wait_until([&] { auto p = pending_snapshot(); return p && p->comparison_code; }));
  EXPECT_EQ(*pending_snapshot()->comparison_code, code);
  phone->control("decline");
  ASSERT_TRUE(pump->wait_until([&] { return !relay.lock_state()->pending_pairing; }));
  EXPECT_EQ(relay.lock_state()->pairing_message, "Pairing was declined on the phone");
}

TEST_F(PhonePairing, APhoneKeyOf90BytesDropsThePairingWithoutAWord) {
  phone->control("fault short-key");
  ASSERT_TRUE(phone->next("control"));
  offered_code();
  ASSERT_TRUE(pump->wait_until([&] { return !relay.lock_state()->pending_pairing; }));
  EXPECT_FALSE(relay.lock_state()->pairing_message);
  EXPECT_FALSE(relay.lock_state()->active_phone);
}

class PhoneRelaying : public PhonePairing {
 protected:
  void SetUp() override {
    content = patterned_bytes(3 * 1048576 + 11);
    write_file(files.path() / "big.bin", content);
    auto started = Nginx::start(Nginx::Options{.root = files.path(), .limit_rate = 0});
    if (!started && started.error().kind == testing::launchers::LaunchError::Kind::missing_binary) {
      GTEST_SKIP() << started.error().message;
    }
    ASSERT_TRUE(started) << started.error().message;
    nginx = std::move(*started);
    origin = nginx->url("");
    PhonePairing::SetUp();
  }

  // Pairs as the loop will: the approval, the stored pair key and known phones, then a restore.
  void pair() {
    offered_code();
    phone->control("approve");
    auto approved = phone->next("approved");
    ASSERT_TRUE(approved) << phone->errors();
    ASSERT_TRUE(pump->wait_until([&] { auto p = pending_snapshot(); return p && p->phone_pairing_id; }));
    const auto pending = *pending_snapshot();
    ASSERT_TRUE(pending.pair_key);
    EXPECT_EQ(*pending.phone_pairing_id, text_of(*approved, "pairingId"));
    EXPECT_EQ(wire::pairing_id(*pending.pair_key), *pending.phone_pairing_id);
    const auto rows = service->pairing_rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, *pending.phone_pairing_id);
    EXPECT_EQ(rows[0].android_device_id, json::Value(kPhone));
    account.store_value(std::string(kPairKeyPrefix) + kPhone, std::string(pending.pair_key->view()));
    account.store_value(std::string(kRelayPhonesKey), json::to_text(json::Array{json::Array{kPhone, "Pixel 8"}}));
    relay.lock_state()->pending_pairing.reset();
    wire::start_pairing(relay, account);
    ASSERT_TRUE(relay.lock_state()->active_phone);
  }

  std::uint64_t accepted_seq() { return relay.lock_state()->active_phone->highest_status_seq; }

  // Waits until this computer has handled every status the phone has sent so far.
  void wait_for_statuses_handled() {
    std::size_t sent = 0;
    for (const auto& e : phone->events()) sent += text_of(e, "event") == "status" ? 1 : 0;
    ASSERT_TRUE(pump->wait_until([&] { return pump->syncs() >= sent; }));
  }

  testing::fixtures::TempDir files = *testing::fixtures::TempDir::create("relay-origin");
  std::string content;
  std::unique_ptr<Nginx> nginx;
};

TEST_F(PhoneRelaying, ALeaseIsFetchedIntoTheOutboxReportedAndNoReplayOrSwappedSealCounts) {
  pair();
  relay.begin_download("dl-1", DownloadStart{std::nullopt, "big.bin", content.size(), std::make_shared<AtomicProgress>(),
                                             std::make_shared<RelayCounters>()});
  const json::Value source = json::Object{{"url", "https://origin.example.test/big.bin"},
                                          {"headers", json::Object{{"User-Agent", "Vandu relay test"}}},
                                          {"etag", nginx_etag(files.path() / "big.bin")},
                                          {"blockSize", 4194304}};
  const auto lease = relay.assign_range("dl-1", source, 1048576, 2 * 1048576);
  wire::build_sync_message(relay, account);

  auto assigned = phone->next("assigned");
  ASSERT_TRUE(assigned) << phone->errors();
  EXPECT_EQ(number_of(*assigned, "id"), lease.assignment_id);
  EXPECT_EQ(number_of(*assigned, "start"), 1048576u);
  EXPECT_EQ(number_of(*assigned, "end"), 2 * 1048576u - 1);
  auto ready = phone->next("ready");
  ASSERT_TRUE(ready) << phone->errors();

  // The chunk and its manifest, read over the outbox server as the USB worker reads a phone.
  NUVEX_LAUNCH_OR_SKIP(storage, RelayPhone::start(folders.root() / "pixel"));
  const mtp::MtpWorker usb = mtp::start_mtp_worker(mtp::MtpWorkerOptions{
      .backend = [address = storage.url()]() { return mtp::make_network_outbox_backend({address}, {}); },
      .clock = std::make_shared<concurrency::ManualClock>(),
      .package_id = std::string(kTestPackage)});
  ASSERT_EQ(usb.scan().size(), 1u);
  const std::string key = "dl-1_" + std::to_string(lease.assignment_id);
  auto files_listed = usb.list(kPhone);
  ASSERT_TRUE(files_listed) << files_listed.error();
  const auto chunk_file = std::ranges::find_if(*files_listed, [&](const auto& f) { return f.name == key + ".chunk"; });
  ASSERT_NE(chunk_file, files_listed->end());
  EXPECT_EQ(chunk_file->size, 1048576u);
  const auto manifest_text = usb.read_all(kPhone, outbox_object(key + ".json"), 262144);
  ASSERT_TRUE(manifest_text) << manifest_text.error();
  const auto manifest = json::parse(*manifest_text);
  ASSERT_TRUE(manifest);
  const std::string expected = content.substr(1048576, 1048576);
  EXPECT_EQ(*manifest, json::Value(json::Object{{"blockSize", 4194304},
                                                {"blocks", json::Array{fetcher::sha256_hex(expected)}},
                                                {"dl", "dl-1"},
                                                {"id", lease.assignment_id},
                                                {"length", 1048576},
                                                {"sha256", fetcher::sha256_hex(expected)},
                                                {"start", 1048576}}));
  EXPECT_EQ(*usb.read_all(kPhone, outbox_object(key + ".chunk"), 2 * 1048576), expected);
  // Over the phone's own connection, with the download's headers and the validator.
  const auto access = testing::fixtures::read_text_file(nginx->folder() / "access.log");
  ASSERT_TRUE(access);
  EXPECT_NE(access->find(R"(range="bytes=1048576-2097151")"), std::string::npos) << *access;
  EXPECT_NE(access->find("Vandu relay test"), std::string::npos) << *access;
  EXPECT_NE(access->find("\" 206 "), std::string::npos) << *access;

  // The sealed status is accepted and marks the chunk downloaded.
  ASSERT_TRUE(pump->wait_until([&] {
    auto state = relay.lock_state();
    return state->downloads.at("dl-1").chunks.at(lease.assignment_id).state == ChunkState::downloaded;
  })) << phone->errors();
  EXPECT_EQ(relay.lock_state()->leases.at({"dl-1", lease.assignment_id}).downloaded, 1048576u);

  // A replayed seq and a status sealed with the devices swapped change nothing.
  for (const char* fault : {"replay-seq", "swap-ad"}) {
    phone->control(std::string("fault ") + fault);
    ASSERT_TRUE(phone->next("control"));
    wait_for_statuses_handled();
    const std::uint64_t seq = accepted_seq();
    clock.advance(1s);
    const Instant before = relay.lock_state()->active_phone->status->received;
    ASSERT_TRUE(phone->next("status"));
    ASSERT_TRUE(phone->next("status"));
    wait_for_statuses_handled();
    EXPECT_EQ(accepted_seq(), seq) << fault;
    EXPECT_EQ(relay.lock_state()->active_phone->status->received, before) << fault;
    phone->control("fault clear");
    ASSERT_TRUE(phone->next("control"));
  }
  // Without faults the next status counts again.
  const std::uint64_t seq = accepted_seq();
  ASSERT_TRUE(pump->wait_until([&] { return accepted_seq() > seq; }));

  // Acknowledged, the phone deletes both files.
  ASSERT_TRUE(relay.lock_state()->leases.contains({"dl-1", lease.assignment_id}));
  relay.commit_range("dl-1", lease.assignment_id);
  wire::build_sync_message(relay, account);
  ASSERT_TRUE(phone->next("acked"));
  EXPECT_FALSE(std::filesystem::exists(outbox / (key + ".chunk")));
  EXPECT_FALSE(std::filesystem::exists(outbox / (key + ".json")));
}

TEST_F(PhoneRelaying, ThePhonesFaultsShowWhereTheComputerLooks) {
  pair();
  relay.begin_download("dl-1", DownloadStart{std::nullopt, "big.bin", content.size(), std::make_shared<AtomicProgress>(),
                                             std::make_shared<RelayCounters>()});
  const json::Value source = json::Object{{"url", "https://origin.example.test/big.bin"}};
  constexpr std::uint64_t kLength = 65536;
  const struct {
    std::string fault;
    std::string outcome;  // the phone's event for the lease
  } faults[] = {
      {"wrong-digest", "ready"}, {"wrong-block", "ready"}, {"extra-byte", "ready"},
      {"never-list", "ready"}, {"release gone away", "released"},
  };
  std::uint64_t start = 0;
  for (const auto& f : faults) {
    SCOPED_TRACE(f.fault);
    phone->control("fault " + f.fault);
    ASSERT_TRUE(phone->next("control"));
    auto lease = relay.assign_range("dl-1", source, start, start + kLength);
    const std::string expected = content.substr(start, kLength);
    start += kLength;
    wire::build_sync_message(relay, account);
    ASSERT_TRUE(phone->next(f.outcome)) << phone->errors();
    const std::string key = "dl-1_" + std::to_string(lease.assignment_id);
    if (f.outcome == "ready") {
      const auto manifest = json::parse(*testing::fixtures::read_text_file(outbox / (key + ".json")));
      const auto chunk = *testing::fixtures::read_text_file(outbox / (key + ".chunk"));
      const std::string digest = fetcher::sha256_hex(expected);
      EXPECT_EQ(*manifest->find("sha256") == json::Value(digest), f.fault != "wrong-digest");
      EXPECT_EQ(*manifest->find("blocks") == json::Value(json::Array{digest}), f.fault != "wrong-block");
      EXPECT_EQ(chunk.size(), f.fault == "extra-byte" ? kLength + 1 : kLength);
      EXPECT_EQ(*manifest->find("length"), json::Value(kLength));
    }
    // The statuses that follow, as this computer takes them.
    phone->next("status");
    ASSERT_TRUE(phone->next("status"));
    wait_for_statuses_handled();
    {
      auto state = relay.lock_state();
      if (f.fault == "never-list") {
        EXPECT_FALSE(state->leases.at({"dl-1", lease.assignment_id}).last_listed_at);
      } else if (f.outcome == "released") {
        EXPECT_FALSE(state->leases.contains({"dl-1", lease.assignment_id}));
        auto told = lease.messages.try_recv();
        ASSERT_TRUE(told);
        EXPECT_EQ(std::get<HandedBack>(*told).reason, "phone handed it back: gone away");
      } else {
        EXPECT_TRUE(state->leases.at({"dl-1", lease.assignment_id}).last_listed_at);
      }
    }
    phone->control("fault clear");
    ASSERT_TRUE(phone->next("control"));
  }
  // An error code that stops the relay for the download.
  phone->control("fault error range_unsupported");
  ASSERT_TRUE(phone->next("control"));
  ASSERT_TRUE(pump->wait_until([&] { return relay.is_disabled_for("dl-1"); }));
  EXPECT_EQ(relay.lock_state()->downloads.at("dl-1").error, "The phone reports range_unsupported");
}

}  // namespace
}  // namespace nuvex::engine::relay::test
