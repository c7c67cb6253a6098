#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "nuvex-engine/tests/transfer/support/job_harness.hpp"
#include "testing/fixtures/content_file.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/fixtures/sha256.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/http_server/scripted_server.hpp"

// The download's other sources while a job runs: mirrors the probe checks, and a new address.
namespace nuvex::engine::transfer {
namespace {

namespace fixtures = nuvex::testing::fixtures;
using nuvex::testing::http_server::ByteRange;
using nuvex::testing::http_server::Content;
using nuvex::testing::http_server::Reply;
using nuvex::testing::http_server::ScriptedServer;
using test::loopback_engine;
using test::request_for;
using test::start_job;

constexpr std::uint64_t kTotal = 8 * 1024 * 1024;

std::unique_ptr<ScriptedServer> serving_bytes(const std::string& bytes, std::string etag = "v1") {
  return ScriptedServer::serving("/f.bin", Content::of(bytes).with_etag(std::move(etag)));
}

core::EngineConfig small_requests() {
  core::EngineConfig config;
  config.min_split_size = 256 * 1024;
  config.initial_request_size = 256 * 1024;
  config.max_request_size = 512 * 1024;
  return config;
}

// A mirror holding a file of another size is probed once and never asked for a range, so none of
// its bytes reach the file; the verified mirror may serve.
TEST(JobSources, AMirrorOfAnotherSizeNeverServesARange) {
  auto out = std::move(fixtures::TempDir::create("mirrors-out").value());
  const std::string bytes = fixtures::content_bytes(31, 0, kTotal);
  auto primary = serving_bytes(bytes);
  auto good = serving_bytes(bytes);
  auto other = serving_bytes(fixtures::content_bytes(32, 0, kTotal / 2));
  auto request = request_for(primary->url("/f.bin"), out.path());
  request.connections = 4;
  request.mirrors = {other->url("/f.bin"), good->url("/f.bin")};
  auto job = start_job(loopback_engine(small_requests()), request);

  auto outcome = job.finish();
  ASSERT_TRUE(outcome.has_value()) << records::debug_text(outcome.error());
  EXPECT_EQ(fixtures::sha256_file_hex(out / "f.bin").value_or(""), fixtures::sha256_hex(bytes));
  for (const auto& r : other->requests()) EXPECT_EQ(r.range, (ByteRange{0, 0}));
  EXPECT_LE(other->request_count(), 1u);
}

// The address changes while the only connection is held: the change is accepted once the new
// address shows the same file, and the rest comes from there.
TEST(JobSources, ANewAddressServingTheSameFileTakesOverTheDownload) {
  auto out = std::move(fixtures::TempDir::create("change-out").value());
  const std::string bytes = fixtures::content_bytes(33, 0, kTotal);
  auto primary = serving_bytes(bytes);
  primary->script("/f.bin", {Reply().stall_after(100 * 1024)});
  auto moved = serving_bytes(bytes);
  auto request = request_for(primary->url("/f.bin"), out.path());
  request.connections = 1;
  auto job = start_job(loopback_engine(small_requests()), request);
  ASSERT_TRUE(primary->wait_for_stalls(1));
  // The bytes sent before the stall have reached the table, so the new address continues there.
  ASSERT_TRUE(fixtures::eventually([&] {
    auto snap = job.job().snapshot();
    return snap && snap->downloaded >= 100 * 1024;
  }));

  const std::string new_url = moved->url("/f.bin");
  auto changed = job.job().change_url(new_url);
  ASSERT_TRUE(changed.has_value()) << records::debug_text(changed.error());
  auto event = job.next<core::job_event::UrlChanged>();
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(event->url, new_url);
  primary->release_stalls();

  auto outcome = job.finish();
  ASSERT_TRUE(outcome.has_value()) << records::debug_text(outcome.error());
  EXPECT_EQ(fixtures::sha256_file_hex(out / "f.bin").value_or(""), fixtures::sha256_hex(bytes));
  EXPECT_EQ((*job.job().lock_meta())->url, new_url);
  // The probe of the new address, then ranges from there, starting where the held answer broke
  // off; the old address saw only its first request.
  ASSERT_GE(moved->request_count(), 2u);
  EXPECT_EQ(moved->requests()[0].range, (ByteRange{0, 0}));
  EXPECT_EQ(moved->requests()[1].range->first, 100u * 1024);
  EXPECT_EQ(primary->request_count(), 1u);
}

TEST(JobSources, ANewAddressServingAnotherFileIsRefusedAndTheDownloadGoesOn) {
  auto out = std::move(fixtures::TempDir::create("refuse-out").value());
  const std::string bytes = fixtures::content_bytes(34, 0, kTotal);
  auto primary = serving_bytes(bytes);
  primary->script("/f.bin", {Reply().stall_after(100 * 1024)});
  auto other = serving_bytes(bytes, "v2");
  auto request = request_for(primary->url("/f.bin"), out.path());
  request.connections = 1;
  auto job = start_job(loopback_engine(small_requests()), request);
  ASSERT_TRUE(primary->wait_for_stalls(1));

  auto changed = job.job().change_url(other->url("/f.bin"));
  ASSERT_FALSE(changed.has_value());
  EXPECT_EQ(changed.error(), records::EngineError::validator_mismatch());
  primary->release_stalls();

  auto outcome = job.finish();
  ASSERT_TRUE(outcome.has_value()) << records::debug_text(outcome.error());
  EXPECT_EQ(fixtures::sha256_file_hex(out / "f.bin").value_or(""), fixtures::sha256_hex(bytes));
  EXPECT_EQ(other->request_count(), 1u);
  EXPECT_TRUE(job.all<core::job_event::UrlChanged>().empty());
  EXPECT_EQ((*job.job().lock_meta())->url, primary->url("/f.bin"));
}

}  // namespace
}  // namespace nuvex::engine::transfer
