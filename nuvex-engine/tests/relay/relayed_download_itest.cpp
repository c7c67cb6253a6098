#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "nuvex-engine/core/job/job_start.hpp"
#include "nuvex-engine/http/client/tls_config.hpp"
#include "nuvex-engine/relay/mtp/network_outbox_backend.hpp"
#include "nuvex-engine/relay/relay.hpp"
#include "nuvex-engine/relay/service/service_loop.hpp"
#include "nuvex-engine/relay/wire/pairing.hpp"
#include "nuvex-engine/transfer/http_transfer.hpp"
#include "support/loop_ticks.hpp"
#include "support/memory_account.hpp"
#include "support/phone_folders.hpp"
#include "support/realtime_fixture.hpp"
#include "testing/fixtures/content_file.hpp"
#include "testing/fixtures/sha256.hpp"
#include "testing/fixtures/temp_dir.hpp"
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
namespace fixtures = nuvex::testing::fixtures;

constexpr const char* kSimPhone = "phone-sim";
constexpr std::uint64_t kSize = 24 * 1024 * 1024;
// This computer's own path: two connections of 512 KiB/s, so the phone's chunk (fetched at full
// speed over its "mobile" path) arrives well before this computer could have the range itself.
constexpr std::size_t kPcRate = 512 * 1024;
constexpr std::uint8_t kPcConnections = 2;

RelayTimings shrunk_timings() {
  RelayTimings timings;
  timings.usb_scan = 300ms;
  timings.usb_scan_attached = 300ms;
  timings.outbox_listing = 500ms;
  timings.loop_tick = 200ms;
  timings.lost_phone = 1500ms;
  timings.status_fresh = 3000ms;
  timings.status_stale = 6000ms;
  return timings;
}

// Waits for the job's end, at most `bound`; none when the bound passed first.
std::optional<core::JobOutcome> wait_within(const core::JobHandle& handle, std::chrono::milliseconds bound) {
  std::stop_source give_up;
  std::jthread timer([&give_up, bound](std::stop_token done) {
    std::mutex mutex;
    std::condition_variable_any never;
    std::unique_lock lock(mutex);
    never.wait_for(lock, done, bound, [] { return false; });
    if (!done.stop_requested()) give_up.request_stop();
  });
  return handle.wait(give_up.get_token());
}

// A whole download with a paired phone: nginx over TLS for this computer, the phone's own path
// mapped to the same files, the service loop on the account stand-in, and the phone's outbox read
// over the network outbox.
class RelayedDownload : public RealtimeTest {
 protected:
  void SetUp() override {
    RealtimeTest::SetUp();
    file = fixtures::write_content_file(www.path() / "f.bin", kSize, 7).value();
    auto started = Nginx::start({.root = www.path(), .limit_rate = kPcRate, .tls = true});
    if (!started && started.error().kind == testing::launchers::LaunchError::Kind::missing_binary) {
      GTEST_SKIP() << started.error().message;
    }
    ASSERT_TRUE(started) << started.error().message;
    nginx = std::move(*started);
    outbox = folders.phone("pixel", kSimPhone);
    auto phone_started = PhoneApp::start(PhoneAppOptions{.service = service->endpoint(),
                                                         .api_key = service->api_key(),
                                                         .ca_file = service->ca_file(),
                                                         .email = "someone@example.test",
                                                         .password = "secret",
                                                         .device_id = kSimPhone,
                                                         .outbox = outbox,
                                                         .status_interval = 500ms,
                                                         .routes = {{nginx->https_url("/slow/"), nginx->url("/")}}});
    ASSERT_TRUE(phone_started) << phone_started.error().message;
    phone = std::move(*phone_started);
    ASSERT_TRUE(phone->next("joined")) << phone->errors();
    auto storage_started = RelayPhone::start(folders.root() / "pixel");
    ASSERT_TRUE(storage_started) << storage_started.error().message;
    storage = std::move(*storage_started);
    relay.set_usb_starter([address = storage->url()] {
      return mtp::start_mtp_worker(mtp::MtpWorkerOptions{
          .backend = [address]() { return mtp::make_network_outbox_backend({address}, {}); },
          .clock = nullptr,
          .package_id = std::string(kTestPackage)});
    });
    account->set_endpoint(service->endpoint(), service->api_key());
    account->set_token(token);
    relay.set_account(account);
    relay.set_enabled(true);
    service::ServiceLoopOptions options;
    options.app_version = "test-1";
    options.channel = this->options();
    options.read_network = [] { return netinfo::PcNetwork{}; };
    options.on_tick = [this] { ticks.add(); };
    loop = std::jthread([this, options](std::stop_token stop) { service::relay_service_loop(relay, options, stop); });
    ASSERT_TRUE(ticks.wait_until([&] { return relay.lock_state()->presence.contains(kSimPhone); }));
    pair();
  }

  void pair() {
    wire::start_pairing(relay, *account);
    ASSERT_TRUE(phone->next("code")) << phone->errors();
    phone->control("approve");
    ASSERT_TRUE(phone->next("approved")) << phone->errors();
    // The account service holds the phone's pairing row, as the account's check will find.
    ASSERT_EQ(service->pairing_rows().size(), 1u);
    account->set_paired(true);
    // The person confirms the same code on this computer too.
    ASSERT_TRUE(ticks.wait_until([&] {
      auto state = relay.lock_state();
      if (!state->pending_pairing || !state->pending_pairing->phone_pairing_id) return false;
      state->pending_pairing->approved_here = true;
      return true;
    })) << phone->errors();
    ASSERT_TRUE(phone->next("paired")) << phone->errors();
    // The phone's first status after the pairing makes it usable.
    ASSERT_TRUE(ticks.wait_until([&] { return relay.usable_phone().has_value(); })) << phone->errors();
  }

  struct Finished {
    std::optional<core::JobOutcome> outcome;
    std::shared_ptr<RelayCounters> counters;
  };

  // Downloads the file over this computer's slow path with the relay offered.
  Finished download() {
    core::EngineConfig config;
    config.proxy.value = records::ProxyConfig::None{};
    auto engine = core::Engine::create(config, http::engine_tls_build(nginx->ca_file()), concurrency::steady_clock());
    records::DownloadRequest request;
    request.url = nginx->https_url("/slow/f.bin");
    request.destination.dir = out.path();
    request.connections = kPcConnections;
    auto handle = core::start_download(engine, transfer::http_source_kinds(transfer::RelaySeat{&relay, staging.path()}),
                                       std::move(request), std::nullopt, {}, concurrency::steady_clock());
    const std::string id = handle->id().hex();
    Finished finished;
    ticks.wait_until([&] {
      auto state = relay.lock_state();
      auto found = state->downloads.find(id);
      if (found != state->downloads.end()) finished.counters = found->second.counters;
      return finished.counters != nullptr;
    });
    finished.outcome = wait_within(*handle, 120s);
    if (!finished.outcome) handle->stop(core::StopReason::Cancel);
    return finished;
  }

  std::string downloaded_sha256() const { return fixtures::sha256_file_hex(out / "f.bin").value_or(""); }

  fixtures::TempDir www = std::move(fixtures::TempDir::create("relayed-www").value());
  fixtures::TempDir out = std::move(fixtures::TempDir::create("relayed-out").value());
  fixtures::TempDir staging = std::move(fixtures::TempDir::create("relayed-staging").value());
  fixtures::ContentFile file;
  std::unique_ptr<Nginx> nginx;
  PhoneFolders folders;
  std::filesystem::path outbox;
  std::unique_ptr<PhoneApp> phone;
  std::unique_ptr<RelayPhone> storage;
  Relay relay{RelayOptions{.timings = shrunk_timings()}};
  std::shared_ptr<MemoryAccount> account = std::make_shared<MemoryAccount>();
  Ticks ticks;
  std::jthread loop;  // last: stopped and joined first
};

TEST_F(RelayedDownload, ThePhonesChunksEndInTheFileWhole) {
  auto finished = download();
  ASSERT_TRUE(finished.outcome) << "the download did not end within its bound" << phone->errors();
  ASSERT_TRUE(finished.outcome->has_value()) << records::debug_text(finished.outcome->error()) << phone->errors();
  EXPECT_EQ(downloaded_sha256(), file.sha256);
  ASSERT_NE(finished.counters, nullptr);
  EXPECT_GT(finished.counters->phone_bytes.load(), 0u);
  EXPECT_GE(finished.counters->committed_chunks.load(), 1u);
}

}  // namespace
}  // namespace nuvex::engine::relay::test
