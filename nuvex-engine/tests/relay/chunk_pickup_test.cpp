/*
 * Runs pick_up_chunks against a real relay whose phone is a folder on disk, with a manual clock
 * deciding how much time passes between passes. The fixture wraps the folder backend in two
 * forwarding classes, and both share one gate that can hold up a listing of the outbox. A test
 * assigns ranges, writes their files into the outbox, runs a pass, and then reads the lease and
 * the range's message queue to see what was picked up.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "nuvex-engine/relay/mtp/folder_backend.hpp"
#include "nuvex-engine/relay/relay.hpp"
#include "nuvex-engine/relay/service/chunk_manifest.hpp"
#include "nuvex-engine/relay/service/chunk_pickup.hpp"
#include "support/phone_folders.hpp"

namespace nuvex::engine::relay::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Holds outbox listings while set, until released; everything else goes to the folder device.
class ListingGate {
 public:
  // The flag changes under the mutex that pass() waits with, so a waiter cannot miss the change
  // between its check and its sleep. Holding also notifies, which is harmless because waiters
  // check the flag again.
  void hold(bool on) {
    {
      std::lock_guard lock(mutex_);
      held_ = on;
    }
    changed_.notify_all();
  }
  // Returns at once while the gate is open, otherwise blocks the calling thread with no time limit
  // until hold(false).
  void pass() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !held_; });
  }

 private:
  std::mutex mutex_;  // "listing gate lock"
  std::condition_variable changed_;
  bool held_ = false;
};

class GatedDevice final : public mtp::MtpDevice {
 public:
  GatedDevice(std::unique_ptr<mtp::MtpDevice> inner, std::shared_ptr<ListingGate> gate)
      : inner_(std::move(inner)), gate_(std::move(gate)) {}
  // Waits before asking the inner device, so a held listing reads the folder as it is after the
  // release. Listings of other parents are not delayed.
  std::expected<std::vector<std::string>, std::string> children(const std::string& parent) override {
    if (parent == outbox_object()) gate_->pass();
    return inner_->children(parent);
  }
  std::optional<mtp::ObjectInfo> info(const std::string& object) override { return inner_->info(object); }
  std::expected<void, std::string> read(const std::string& object, const mtp::PieceSink& sink) override {
    return inner_->read(object, sink);
  }
  void close() override { inner_->close(); }

 private:
  std::unique_ptr<mtp::MtpDevice> inner_;
  std::shared_ptr<ListingGate> gate_;
};

class GatedBackend final : public mtp::MtpBackend {
 public:
  GatedBackend(std::unique_ptr<mtp::MtpBackend> inner, std::shared_ptr<ListingGate> gate)
      : inner_(std::move(inner)), gate_(std::move(gate)) {}
  std::expected<std::vector<std::string>, std::string> devices() override { return inner_->devices(); }
  // A failed open passes its error on unchanged; a device that opens is wrapped, so its outbox
  // listings go through the shared gate.
  std::expected<std::unique_ptr<mtp::MtpDevice>, std::string> open(const std::string& device) override {
    auto opened = inner_->open(device);
    if (!opened) return std::unexpected(opened.error());
    return std::make_unique<GatedDevice>(std::move(*opened), gate_);
  }

 private:
  std::unique_ptr<mtp::MtpBackend> inner_;
  std::shared_ptr<ListingGate> gate_;
};

// A relay whose active phone "phone-a" is attached with a folder outbox, and a download "dl".
class ChunkPickup : public ::testing::Test {
 protected:
  void SetUp() override {
    relay.usb().scan();
    relay.begin_download("dl", DownloadStart{std::nullopt, "file.bin", 1 << 30, std::make_shared<AtomicProgress>(),
                                             std::make_shared<RelayCounters>()});
    auto state = relay.lock_state();
    ActivePhone phone;
    phone.device_id = "phone-a";
    state->active_phone = std::move(phone);
    state->usb["phone-a"] = "Pixel 8";
  }
  // Runs before the fixture's members are destroyed, so a listing still waiting at the gate can
  // return. Without it that thread would stay blocked while the relay is being torn down.
  void TearDown() override { gate->hold(false); }

  Relay::AssignedRange assign(std::uint64_t start, std::uint64_t end) {
    return relay.assign_range("dl", json::Object{}, start, end);
  }
  // The chunk's two files in the outbox; the manifest padded with spaces to `manifest_size`.
  void put(std::uint64_t id, std::uint64_t start, std::uint64_t length, std::size_t manifest_size = 0,
           bool manifest_file = true, bool chunk_file = true) {
    // The manifest's length and the size of the chunk file come from the same argument, so the
    // pair agrees. Padding goes after the closing brace, where spaces leave the JSON value
    // unchanged.
    const std::string key = service::chunk_key("dl", id);
    std::string manifest = R"({"dl":"dl","id":)" + std::to_string(id) + R"(,"start":)" + std::to_string(start) +
                           R"(,"length":)" + std::to_string(length) + R"(,"sha256":"abc"})";
    if (manifest.size() < manifest_size) manifest.append(manifest_size - manifest.size(), ' ');
    if (manifest_file) write_file(outbox / (key + ".json"), manifest);
    if (chunk_file) write_file(outbox / (key + ".chunk"), std::string(length, 'x'));
  }
  // The lease must still be in the map, since at() throws for a missing key.
  bool picked(std::uint64_t id) { return relay.lock_state()->leases.at({"dl", id}).picked_up; }
  // Takes one message off the queue without waiting, so asking twice about the same range can give
  // two different answers.
  static bool staged(Relay::AssignedRange& range) {
    auto message = range.messages.try_recv();
    return message && std::holds_alternative<Staged>(*message);
  }

  // The order of these members matters: the relay is built last because its options use the clock,
  // the folder root and the gate, and it is destroyed first, while those still exist. The
  // start_usb function keeps its own copies of the root and of the gate pointer.
  concurrency::ManualClock clock;
  PhoneFolders phones;
  fs::path outbox = phones.phone("usb-1", "phone-a");
  std::shared_ptr<ListingGate> gate = std::make_shared<ListingGate>();
  Relay relay{RelayOptions{.clock = &clock, .start_usb = [root = phones.root(), gate = gate] {
                             return mtp::start_mtp_worker(mtp::MtpWorkerOptions{
                                 .backend = [root, gate]() -> std::expected<std::unique_ptr<mtp::MtpBackend>, std::string> {
                                   return std::make_unique<GatedBackend>(mtp::make_folder_backend(root), gate);
                                 },
                                 .clock = nullptr,
                                 .package_id = std::string(kTestPackage)});
                           }}};
};

// The limit itself is allowed. Both manifests describe valid 100-byte chunks and differ only in
// padding, so the one extra byte is what makes the second be skipped.
TEST_F(ChunkPickup, AManifestOfTheLimitIsReadAndOneByteLongerIsSkipped) {
  auto at_limit = assign(0, 100);
  auto over = assign(100, 200);
  put(at_limit.assignment_id, 0, 100, service::kManifestMaxBytes);
  put(over.assignment_id, 100, 100, service::kManifestMaxBytes + 1);
  service::pick_up_chunks(relay, {});
  EXPECT_TRUE(picked(at_limit.assignment_id));
  EXPECT_TRUE(staged(at_limit));
  EXPECT_FALSE(picked(over.assignment_id));
  EXPECT_FALSE(staged(over));
}

TEST_F(ChunkPickup, OnlyTheManifestOrOnlyTheChunkDoesNothing) {
  auto manifest_only = assign(0, 100);
  auto chunk_only = assign(100, 200);
  // The two flags at the end choose the manifest file and the chunk file, in that order.
  put(manifest_only.assignment_id, 0, 100, 0, true, false);
  put(chunk_only.assignment_id, 100, 100, 0, false, true);
  service::pick_up_chunks(relay, {});
  EXPECT_FALSE(picked(manifest_only.assignment_id));
  EXPECT_FALSE(picked(chunk_only.assignment_id));
  EXPECT_FALSE(staged(manifest_only));
  EXPECT_FALSE(staged(chunk_only));
}

TEST_F(ChunkPickup, BetweenFullListingsOnlyReadyChunksAreLookedForAndTheirWaitIsCounted) {
  auto range = assign(0, 100);
  service::pick_up_chunks(relay, {});  // the first listing is full: nothing there yet
  put(range.assignment_id, 0, 100);
  // The chunk's waiting time is measured from this moment, which is also the time of the first
  // listing.
  relay.lock_state()->downloads.at("dl").chunks[range.assignment_id].downloaded_at = clock.now();
  clock.advance(10s);  // exactly ten seconds: not a full listing yet
  service::pick_up_chunks(relay, {});
  EXPECT_FALSE(picked(range.assignment_id));
  relay.lock_state()->leases.at({"dl", range.assignment_id}).phase = "ready";
  clock.advance(1500ms);
  service::pick_up_chunks(relay, {});
  EXPECT_TRUE(picked(range.assignment_id));
  EXPECT_TRUE(staged(range));
  // The wait runs from downloaded_at to the pickup: 10 s plus 1.5 s gives 11500 ms. The earlier
  // pass that found nothing adds no amount of its own.
  EXPECT_EQ(relay.lock_state()->downloads.at("dl").discover_ms, 11500u);
}

TEST_F(ChunkPickup, AFullListingFindsAChunkTheLeaseDoesNotReportReady) {
  auto range = assign(0, 100);
  service::pick_up_chunks(relay, {});
  put(range.assignment_id, 0, 100);
  // One nanosecond past ten seconds is enough for a full listing, which finds the files although
  // nothing here set the lease's phase to ready.
  clock.advance(10s + 1ns);
  service::pick_up_chunks(relay, {});
  EXPECT_TRUE(picked(range.assignment_id));
}

TEST_F(ChunkPickup, AListingThatNeverAnswersIsDroppedAfterTheBoundAndThePhoneLeavesTheUsbMap) {
  auto range = assign(0, 100);
  put(range.assignment_id, 0, 100);
  gate->hold(true);
  std::jthread pass([&] { service::pick_up_chunks(relay, {}); });
  // The clock may move only once the pass is waiting on it. Advancing sooner could use up the time
  // before the wait begins, and the pass would then never reach its bound.
  ASSERT_TRUE(clock.wait_blocked(1));
  clock.advance(relay.timings().usb_call_bound);
  // The pass has to end before its results are checked. The gate is still held here, so the pass
  // returns through the time bound and not through an answer from the device.
  pass.join();
  EXPECT_FALSE(relay.lock_state()->usb.contains("phone-a"));
  EXPECT_FALSE(picked(range.assignment_id));
}

}  // namespace
}  // namespace nuvex::engine::relay::test
