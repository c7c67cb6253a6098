#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "nuvex-engine/core/job/job_start.hpp"
#include "nuvex-engine/http/client/tls_config.hpp"
#include "nuvex-engine/relay/relay.hpp"
#include "nuvex-engine/tests/transfer/support/job_harness.hpp"
#include "nuvex-engine/transfer/http_transfer.hpp"
#include "testing/fixtures/content_file.hpp"
#include "testing/fixtures/sha256.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/launchers/gtest_skip.hpp"
#include "testing/launchers/nginx.hpp"

namespace nuvex::engine::transfer {
namespace {

namespace fixtures = nuvex::testing::fixtures;

// An https download of 8 MiB from nginx (strong ETag) through a transfer seated at a relay that
// has no phone: the offer is made and registered, and the computer alone fetches the file.
TEST(RelayOfferedTransfer, AnEligibleDownloadIsRegisteredReportedCompatibleAndFinishedWithTheRelay) {
  auto www = std::move(fixtures::TempDir::create("offer-www").value());
  auto out = std::move(fixtures::TempDir::create("offer-out").value());
  auto staging = std::move(fixtures::TempDir::create("offer-staging").value());
  auto file = fixtures::write_content_file(www / "f.bin", 8 * 1024 * 1024, 3);
  ASSERT_TRUE(file.has_value()) << file.error();
  NUVEX_LAUNCH_OR_SKIP(nginx, testing::launchers::Nginx::start({.root = www.path(), .tls = true}));

  concurrency::ManualClock relay_clock;
  relay::Relay relay(relay::RelayOptions{.clock = &relay_clock});
  core::EngineConfig config;
  config.proxy.value = records::ProxyConfig::None{};
  auto engine = core::Engine::create(config, http::engine_tls_build(nginx.ca_file()), concurrency::steady_clock());
  auto handle = core::start_download(engine, http_source_kinds(RelaySeat{&relay, staging.path()}),
                                     test::request_for(nginx.https_url("/f.bin"), out.path()), std::nullopt, {},
                                     concurrency::steady_clock());
  auto events = handle->events();
  ASSERT_TRUE(events.has_value());
  test::RunningJob job(handle, std::move(*events));

  auto outcome = job.finish();
  ASSERT_TRUE(outcome.has_value()) << records::debug_text(outcome.error());
  EXPECT_EQ(fixtures::sha256_file_hex(out / "f.bin").value_or(""), file->sha256);
  const auto compatible = job.all<core::job_event::RelayCompatible>();
  ASSERT_EQ(compatible.size(), 1u);
  EXPECT_TRUE(compatible[0].compatible);
  EXPECT_FALSE(compatible[0].reason);

  // The relay was told the download completed; with no chunk relayed its record is gone.
  auto state = relay.lock_state();
  EXPECT_TRUE(state->finished.contains(handle->id().hex()));
  EXPECT_FALSE(state->downloads.contains(handle->id().hex()));
  EXPECT_FALSE(state->sources.contains(handle->id().hex()));
}

}  // namespace
}  // namespace nuvex::engine::transfer
