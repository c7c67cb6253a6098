#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <ostream>
#include <thread>

#include "nuvex-engine/core/job/job_start.hpp"
#include "nuvex-engine/http/client/tls_config.hpp"
#include "nuvex-engine/relay/mtp/network_outbox_backend.hpp"
#include "nuvex-engine/relay/download_report.hpp"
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
#include "testing/http_server/scripted_server.hpp"
#include "testing/launchers/child_process.hpp"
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
constexpr std::uint64_t kSize = 16 * 1024 * 1024;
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

// How the phone fetches: its "mobile" path at full speed, or from a server that never answers
// (its chunk then stays unfinished while a fault takes its lease back).
enum class PhonePath { fast, silent };

// When a fault strikes: once the phone has its first assignment, or once this computer has every
// range but the phone's (its own workers have nothing left to fetch).
enum class Moment { assigned, only_phone_left };

// A whole download with a paired phone: nginx over TLS for this computer, the phone's own path
// mapped to the same files, the service loop on the account stand-in, and the phone's outbox read
// over the network outbox.
class RelayedDownload : public RealtimeTest {
 protected:
  void SetUp() override { start(PhonePath::fast); }

  // The servers and the phone; with `relay_here`, this process's relay too, paired with the phone.
  void start(PhonePath path, bool relay_here = true) {
    RealtimeTest::SetUp();
    file = fixtures::write_content_file(www.path() / "f.bin", kSize, 7).value();
    auto started = Nginx::start({.root = www.path(), .limit_rate = kPcRate, .tls = true});
    if (!started && started.error().kind == testing::launchers::LaunchError::Kind::missing_binary) {
      GTEST_SKIP() << started.error().message;
    }
    ASSERT_TRUE(started) << started.error().message;
    nginx = std::move(*started);
    std::string phone_path = nginx->url("/");
    if (path == PhonePath::silent) {
      silent = testing::http_server::ScriptedServer::start().value();
      silent->script("/slow/f.bin", {}, testing::http_server::Reply::no_answer());
      phone_path = silent->url("/slow/");
    }
    outbox = folders.phone("pixel", kSimPhone);
    auto phone_started = PhoneApp::start(PhoneAppOptions{.service = service->endpoint(),
                                                         .api_key = service->api_key(),
                                                         .ca_file = service->ca_file(),
                                                         .email = "someone@example.test",
                                                         .password = "secret",
                                                         .device_id = kSimPhone,
                                                         .outbox = outbox,
                                                         .status_interval = 500ms,
                                                         .routes = {{nginx->https_url("/slow/"), phone_path}}});
    ASSERT_TRUE(phone_started) << phone_started.error().message;
    phone = std::move(*phone_started);
    ASSERT_TRUE(phone->next("joined")) << phone->errors();
    auto storage_started = RelayPhone::start(folders.root() / "pixel");
    ASSERT_TRUE(storage_started) << storage_started.error().message;
    storage = std::move(*storage_started);
    if (!relay_here) return;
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
    bool relay_disabled = false;
    std::optional<std::string> error;       // the download's relay error
    std::vector<std::string> releases;      // its release reasons, oldest first
    bool idle_seen = false;                 // the report's idle sentence, while this computer fetched
  };

  // Whether the download's report says `idle` of the phone now.
  bool phone_idle_is(const std::string& id, std::string_view idle) const {
    const bool ready = relay.usable_phone().has_value();  // before the state lock, which it takes
    auto state = relay.lock_state();
    auto found = state->downloads.find(id);
    if (found == state->downloads.end()) return false;
    const ReportContext context{*state, relay.clock().now(), relay.fresh_status_in(*state), std::nullopt, ready};
    return relay_download_report(id, found->second, context).phone_idle == std::optional<std::string>(idle);
  }

  // Downloads the file over this computer's slow path with the relay offered; `assigned` runs
  // once the phone has its first assignment, after which the report's idle sentence is awaited
  // when one is given.
  Finished download(const std::function<void()>& assigned = {}, std::optional<std::string_view> idle = {},
                    Moment moment = Moment::assigned) {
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
    if (assigned) {
      EXPECT_TRUE(phone->next("assigned", 60s)) << phone->errors();
      if (moment == Moment::only_phone_left) {
        EXPECT_TRUE(ticks.wait_until(
            [&] {
              auto state = relay.lock_state();
              auto found = state->downloads.find(id);
              if (found == state->downloads.end()) return false;
              const RelayDownload& record = found->second;
              return record.outstanding() > 0 && record.remaining() <= record.outstanding();
            },
            60s));
      }
      assigned();
    }
    if (idle) finished.idle_seen = ticks.wait_until([&] { return phone_idle_is(id, *idle); });
    finished.outcome = wait_within(*handle, 120s);
    if (!finished.outcome) handle->stop(core::StopReason::Cancel);
    finished.relay_disabled = relay.is_disabled_for(id);
    auto state = relay.lock_state();
    if (auto found = state->downloads.find(id); found != state->downloads.end()) {
      finished.error = found->second.error;
      finished.releases.assign(found->second.errors.begin(), found->second.errors.end());
    }
    return finished;
  }

  std::string downloaded_sha256() const { return fixtures::sha256_file_hex(out / "f.bin").value_or(""); }

  // The download ended within its bound and completed with the file's digest.
  void expect_whole(const Finished& finished) const {
    ASSERT_TRUE(finished.outcome) << "the download did not end within its bound" << phone->errors();
    ASSERT_TRUE(finished.outcome->has_value()) << records::debug_text(finished.outcome->error()) << phone->errors();
    EXPECT_EQ(downloaded_sha256(), file.sha256);
    ASSERT_NE(finished.counters, nullptr);
  }

  fixtures::TempDir www = std::move(fixtures::TempDir::create("relayed-www").value());
  fixtures::TempDir out = std::move(fixtures::TempDir::create("relayed-out").value());
  fixtures::TempDir staging = std::move(fixtures::TempDir::create("relayed-staging").value());
  fixtures::ContentFile file;
  std::unique_ptr<Nginx> nginx;
  std::unique_ptr<testing::http_server::ScriptedServer> silent;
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
  ASSERT_NO_FATAL_FAILURE(expect_whole(finished));
  EXPECT_GT(finished.counters->phone_bytes.load(), 0u);
  EXPECT_GE(finished.counters->committed_chunks.load(), 1u);
}

// A fault in the phone's part of the download: how the phone fetches, what goes wrong and when,
// and what the relay must have made of it. Each run ends with the whole file.
struct PhoneFault {
  const char* name;
  PhonePath path;
  const char* phone_fault;     // a control line for the phone before the download, or none
  const char* when_assigned;   // "phone:<control line>" or "outbox:<faults JSON>", once assigned
  const char* release;         // a release reason the download's record must hold
  bool verify_failure;         // the relay gave a chunk back for a failed digest
  bool relay_disabled;         // the relay is off for the download afterwards
  const char* idle = nullptr;  // the report's sentence of the idle phone while this computer fetches
  Moment moment = Moment::assigned;
};

const PhoneFault kPhoneFaults[] = {
    // The phone stays online but its reports stop: the leases come back after the grace.
    {"StopsReporting", PhonePath::silent, nullptr, "phone:fault stop-reporting", "lost the phone's heartbeat", false, false},
    // The same once this computer has everything else: its own workers take the range back up.
    {"StopsReportingWhenOnlyItsRangeIsLeft", PhonePath::silent, nullptr, "phone:fault stop-reporting",
     "lost the phone's heartbeat", false, false, nullptr, Moment::only_phone_left},
    // Every block list names a wrong first digest: no byte of the phone's is written.
    {"WrongBlockDigest", PhonePath::fast, "fault wrong-block", nullptr, "a Relay block failed integrity verification",
     true, false},
    // The phone's storage goes away (unplugged, or its outbox unreachable).
    {"OutboxGoes", PhonePath::silent, nullptr, "outbox:{\"vanish\": true}", "phone offline or USB disconnected", false,
     false},
    // The phone finds that the server ignores its ranges.
    {"RangeUnsupported", PhonePath::silent, nullptr, "phone:fault error range_unsupported",
     "The phone reports range_unsupported", false, true, "Relay stopped for this download"},
};

void PrintTo(const PhoneFault& fault, std::ostream* out) { *out << fault.name; }

class RelayedDownloadFault : public RelayedDownload, public ::testing::WithParamInterface<PhoneFault> {
 protected:
  void SetUp() override { start(GetParam().path); }
};

TEST_P(RelayedDownloadFault, ThisComputerFinishesTheFileWhole) {
  const PhoneFault& fault = GetParam();
  if (fault.phone_fault) phone->control(fault.phone_fault);
  std::function<void()> assigned;
  if (fault.when_assigned) {
    assigned = [this, action = std::string(fault.when_assigned)] {
      if (action.starts_with("phone:")) phone->control(action.substr(6));
      if (action.starts_with("outbox:")) storage->set_faults(action.substr(7));
    };
  }
  auto finished =
      download(assigned, fault.idle ? std::optional<std::string_view>(fault.idle) : std::nullopt, fault.moment);
  ASSERT_NO_FATAL_FAILURE(expect_whole(finished));
  if (fault.idle) {
    EXPECT_TRUE(finished.idle_seen) << "the report never said: " << fault.idle;
  }
  EXPECT_EQ(finished.counters->phone_bytes.load(), 0u);
  EXPECT_EQ(finished.counters->committed_chunks.load(), 0u);
  EXPECT_EQ(finished.counters->verify_failures.load() > 0, fault.verify_failure);
  EXPECT_EQ(finished.relay_disabled, fault.relay_disabled);
  EXPECT_NE(std::ranges::find(finished.releases, std::string(fault.release)), finished.releases.end())
      << "releases: " << ::testing::PrintToString(finished.releases);
  if (fault.relay_disabled) {
    EXPECT_EQ(finished.error.value_or(""), fault.release);
  }
}

// vandu-fetch --relay as a person runs it: it signs in, pairs with the phone (the code confirmed
// on both sides), downloads and says how many bytes came from the phone.
class RelayedFetchTool : public RelayedDownload {
 protected:
  void SetUp() override { start(PhonePath::fast, false); }
};

TEST_F(RelayedFetchTool, PairsDownloadsAndCountsThePhonesBytes) {
  const std::filesystem::path tool = VANDU_FETCH;
  const auto said = www.path() / "tool.err";
  const auto password_file = www.path() / "password";
  ASSERT_TRUE(fixtures::write_text_file(password_file, "secret\n"));
  auto child = testing::launchers::ChildProcess::spawn(
      {.argv = {tool.string(), "--proxy", "none", "-d", out.path().string(), "-c", std::to_string(kPcConnections),
                "--ca-file", nginx->ca_file(), "--relay", "--relay-service", service->endpoint(), "--relay-key",
                service->api_key(), "--relay-ca-file", service->ca_file().string(), "--email", "someone@example.test",
                "--password-file", password_file.string(), "--relay-outbox", storage->url(), "--relay-package", std::string(kTestPackage),
                "--approve-pairing", nginx->https_url("/slow/f.bin")},
       .stderr_path = said});
  ASSERT_TRUE(child) << child.error();
  ASSERT_TRUE(phone->next("code", 60s)) << phone->errors() << fixtures::read_text_file(said).value_or("");
  phone->control("approve");
  ASSERT_TRUE(phone->next("paired", 60s)) << phone->errors() << fixtures::read_text_file(said).value_or("");
  const auto exit_code = child->wait(180s);
  const std::string text = fixtures::read_text_file(said).value_or("");
  ASSERT_EQ(exit_code, std::optional<int>(0)) << text;
  EXPECT_EQ(downloaded_sha256(), file.sha256);
  EXPECT_NE(text.find("relay: phone ready"), std::string::npos) << text;
  const auto done = text.find("done: PC ");
  ASSERT_NE(done, std::string::npos) << text;
  const std::string line = text.substr(done, text.find('\n', done) - done);
  EXPECT_EQ(line.find("phone 0.0 B (0 chunks)"), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(Faults, RelayedDownloadFault, ::testing::ValuesIn(kPhoneFaults),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nuvex::engine::relay::test
