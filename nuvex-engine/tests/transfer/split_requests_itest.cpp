// Splits beside a connection that holds its request: the fast connections run out of work and split
// the held connection's segment, but never inside a range it asked for, so the server is asked for
// no byte twice and sends none twice (a fast server has sent a whole request before the client
// reads it, and bytes past a split would be thrown away). The download's opening request is the
// one a split may still cut at the middle (asked for before the size was known), so no fast
// connection runs out of work before it is read whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

namespace fixtures = nuvex::testing::fixtures;
using nuvex::testing::http_server::Content;
using nuvex::testing::http_server::LoggedRequest;
using nuvex::testing::http_server::Reply;
using nuvex::testing::http_server::ScriptedServer;

constexpr std::uint64_t kSplitMin = MiB;
constexpr std::uint64_t kRequestSize = 4 * MiB;
constexpr std::uint64_t kHeldAfter = 64 * KiB;
// The server's gates: the opening request's body, and the fast connections' answers.
constexpr std::size_t kOpeningGate = 1;
constexpr std::size_t kFastGate = 2;
// Bytes two requests may both ask for while one connection holds its request: none. (Only a
// retry or the end game's helper asks for bytes again; the clock stands still, so nobody helps.)
constexpr std::uint64_t kRequestedTwiceBound = 0;

// Bytes asked for by more than one of the requests' ranges.
std::uint64_t requested_twice(const std::vector<LoggedRequest>& requests, std::uint64_t size) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
  for (const auto& r : requests) {
    if (!r.range || !r.range->first) {
      ranges.emplace_back(0, size);
      continue;
    }
    ranges.emplace_back(*r.range->first, std::min(r.range->last.value_or(size - 1) + 1, size));
  }
  std::sort(ranges.begin(), ranges.end());
  std::uint64_t twice = 0;
  std::uint64_t reached = 0;
  for (const auto& [first, end] : ranges) {
    if (first < reached) twice += std::min(end, reached) - first;
    reached = std::max(reached, end);
  }
  return twice;
}

// The requests' Range fields in arrival order, for a failure's message.
std::string ranges_text(const std::vector<LoggedRequest>& requests) {
  std::string text;
  for (const auto& r : requests) text += " #" + std::to_string(r.index) + " " + r.range_header.value_or("(none)");
  return text;
}

TEST(SplitRequests, FastConnectionsSplittingAHeldOneAskForNoByteTwice) {
  auto out = std::move(fixtures::TempDir::create("split-out").value());
  const std::uint64_t size = 16 * MiB;
  const std::string bytes = fixtures::content_bytes(31, 0, size);
  auto server = ScriptedServer::serving("/f.bin", Content::of(bytes).with_etag("v1"));
  // The opening request's body waits, so the next three requests are the other connections' first
  // ones: the first of them is held once its first bytes are out, the other two wait until the
  // opening request is read whole (a loaded machine may serve its connection last, and fast
  // connections without work would cut it).
  server->script_request(0, Reply().gate_after(0, kOpeningGate));
  server->script_request(1, Reply().stall_after(kHeldAfter));
  server->script_request(2, Reply().gate_after(0, kFastGate));
  server->script_request(3, Reply().gate_after(0, kFastGate));
  auto request = test::request_for(server->url("/f.bin"), out.path());
  request.connections = 4;
  concurrency::ManualClock clock;
  auto engine = test::loopback_engine(test::fixed_requests_config(kSplitMin, kRequestSize), clock);
  auto job = test::start_job(engine, request, std::nullopt, clock);

  ASSERT_TRUE(server->wait_for_stalls(1));
  ASSERT_TRUE(server->wait_for_requests(4));
  const LoggedRequest opening = server->requests().at(0);
  const LoggedRequest held = server->requests().at(1);
  ASSERT_TRUE(opening.range && opening.range->first && opening.range->last);
  ASSERT_TRUE(held.range && held.range->first && held.range->last);
  server->open_gate(kOpeningGate);
  ASSERT_TRUE(fixtures::eventually([&] {
    auto snap = job.job().snapshot();
    return snap && std::any_of(snap->segments.begin(), snap->segments.end(), [&](const core::SegmentView& s) {
             return s.start == *opening.range->first && s.position > *opening.range->last;
           });
  })) << "the opening request should be read whole";
  server->open_gate(kFastGate);
  // The others fetch everything but the held connection's segment and run out of work.
  ASSERT_TRUE(fixtures::eventually([&] {
    auto snap = job.job().snapshot();
    if (!snap) return false;
    std::optional<core::SegmentView> open;
    for (const auto& s : snap->segments) {
      if (s.state == core::SegmentViewState::Complete) continue;
      if (open) return false;
      open = s;
    }
    return open && open->position == *held.range->first + kHeldAfter;
  })) << "the fast connections should fetch everything but the held connection's segment";
  EXPECT_GT(server->request_count(), 4u) << "the held connection's segment was split";
  EXPECT_LE(requested_twice(server->requests(), size), kRequestedTwiceBound) << ranges_text(server->requests());

  // Released, the held connection closes; its worker asks again from where it got to.
  server->release_stalls();
  auto outcome = job.finish();
  ASSERT_TRUE(outcome.has_value()) << records::debug_text(outcome.error());
  EXPECT_EQ(outcome->length, size);
  EXPECT_EQ(fixtures::sha256_file_hex(out / "f.bin").value_or(""), fixtures::sha256_hex(bytes));
  const auto snap = job.job().snapshot().value();
  EXPECT_EQ(snap.downloaded, size);
  EXPECT_EQ(snap.refetched, 0u) << "no byte came twice";
  // Every request after the first held one was served whole: the server sent each byte once.
  const auto requests = server->requests();
  std::uint64_t sent = kHeldAfter;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    if (i == 1) continue;
    const auto& r = requests[i];
    ASSERT_TRUE(r.range && r.range->first && r.range->last) << i;
    sent += *r.range->last + 1 - *r.range->first;
  }
  EXPECT_EQ(sent, size) << ranges_text(requests);
}

}  // namespace
}  // namespace nuvex::engine::transfer
