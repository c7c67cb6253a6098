// One connection of a download trickles while the others are fast: once the fast ones have run
// out of work, one of them helps the trickling connection's segment, and the trickling request is
// ended as soon as the helper has passed it.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/text/byte_units.hpp"
#include "nuvex-engine/tests/transfer/support/job_harness.hpp"
#include "testing/fixtures/content_file.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/fixtures/sha256.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/http_server/scripted_server.hpp"

namespace nuvex::engine::transfer {
namespace {

using namespace std::chrono_literals;
namespace fixtures = nuvex::testing::fixtures;
using core::job_event::SegmentClaimed;
using nuvex::testing::http_server::Content;
using nuvex::testing::http_server::LoggedRequest;
using nuvex::testing::http_server::Reply;
using nuvex::testing::http_server::ScriptedServer;
constexpr std::uint64_t kMinSplit = MiB;
constexpr std::uint64_t kRequest = 256 * KiB;

// The one segment left unfinished, when every other one is complete and it can no longer be split.
std::optional<core::SegmentView> last_unsplittable(const core::JobSnapshot& snap) {
  std::optional<core::SegmentView> open;
  for (const auto& s : snap.segments) {
    if (s.state == core::SegmentViewState::Complete) continue;
    if (open) return std::nullopt;
    open = s;
  }
  if (!open || open->end - open->position >= 2 * kMinSplit) return std::nullopt;
  return open;
}

// Moves the transfer's clock on a tick at a time until a helper is announced: speeds are measured
// only on the supervisor's ticks, so no worker can help before the test lets time pass.
bool tick_until_helped(test::RunningJob& job, concurrency::ManualClock& clock) {
  for (int tick = 0; tick < 40; ++tick) {
    clock.advance(250ms);
    while (auto claim = job.next<SegmentClaimed>(200ms)) {
      if (claim->helping) return true;
    }
  }
  return false;
}

TEST(SlowConnection, TheTricklingRequestEndsOnceItsHelperHasPassedIt) {
  auto out = std::move(fixtures::TempDir::create("trickle-out").value());
  const std::uint64_t size = 6 * MiB;
  const std::string bytes = fixtures::content_bytes(28, 0, size);
  auto server = ScriptedServer::serving("/f.bin", Content::of(bytes).with_etag("v1"));
  // The first request (worker 0's) takes a moment, so the supervisor's first speed sample sees
  // its segment move; the second one trickles for minutes.
  server->script_request(0, Reply().trickle(MiB));
  server->script_request(1, Reply().trickle(2 * KiB));
  auto request = test::request_for(server->url("/f.bin"), out.path());
  request.connections = 4;
  concurrency::ManualClock clock;
  auto engine = test::loopback_engine(test::fixed_requests_config(kMinSplit, kRequest), clock);
  auto job = test::start_job(engine, request, std::nullopt, clock);

  ASSERT_TRUE(server->wait_for_requests(2));
  const LoggedRequest trickling = server->requests().at(1);
  ASSERT_TRUE(trickling.range && trickling.range->first && trickling.range->last);
  // The fast connections fetch everything else and run out of work; with the clock standing
  // still no speed is known, so none of them helps yet and no request goes out.
  std::optional<core::SegmentView> left;
  ASSERT_TRUE(fixtures::eventually([&] {
    auto snap = job.job().snapshot();
    left = snap ? last_unsplittable(*snap) : std::nullopt;
    return left.has_value();
  })) << "everything but the trickling connection's segment should be done";
  ASSERT_GE(left->position, *trickling.range->first);
  ASSERT_LE(left->position, *trickling.range->last);

  // The next request is the helper's: it passes the trickling connection, then is held.
  const std::size_t helper_request = server->request_count();
  server->script_request(helper_request, Reply().stall_after(64 * KiB));
  ASSERT_TRUE(tick_until_helped(job, clock)) << "nobody helped the trickling connection";
  ASSERT_TRUE(server->wait_for_stalls(1));
  const LoggedRequest helping = server->requests().at(helper_request);
  ASSERT_TRUE(helping.range && helping.range->first && helping.range->last);
  EXPECT_GE(*helping.range->first, *trickling.range->first);
  EXPECT_LE(*helping.range->first, *trickling.range->last);
  EXPECT_EQ(*helping.range->last + 1 - *helping.range->first, kRequest) << "the helper's request is bounded";

  // The trickling request ends while the helper is still held: it was ended for being passed,
  // not by the end of the download.
  EXPECT_TRUE(server->wait_for_connection_closed(trickling.connection)) << "the trickling request went on";
  EXPECT_EQ(server->stalled_replies(), 1u);
  EXPECT_LT(job.job().snapshot().value().downloaded, size);

  server->release_stalls();  // the helper asks again from where it got to and finishes
  auto outcome = job.finish();
  ASSERT_TRUE(outcome.has_value()) << records::debug_text(outcome.error());
  EXPECT_EQ(outcome->length, size);
  EXPECT_EQ(fixtures::sha256_file_hex(out / "f.bin").value_or(""), fixtures::sha256_hex(bytes));
  const auto snap = job.job().snapshot().value();
  EXPECT_EQ(snap.downloaded, size) << "each byte counted once";
  EXPECT_GT(snap.refetched, 0u) << "the trickling connection's last bytes came twice";
  EXPECT_LT(snap.refetched, kRequest);
}

}  // namespace
}  // namespace nuvex::engine::transfer
