#pragma once

#include <memory>
#include <string>
#include <vector>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-engine/media/job/media_job_shared.hpp"
#include "testing/fixtures/temp_dir.hpp"

// A stream job's shared state for worker and fetch tests: a plan of given segments, a fresh work
// folder, a loopback client, a manual clock for the back-off and no limiters.
namespace nuvex::engine::media::test {

struct MediaRig {
  testing::fixtures::TempDir dir;
  std::unique_ptr<concurrency::ManualClock> clock;
  std::unique_ptr<MediaJobShared> shared;

  MediaJobShared& operator*() { return *shared; }
  MediaJobShared* operator->() { return shared.get(); }
};

struct RigOptions {
  std::chrono::nanoseconds read_timeout = std::chrono::seconds(30);
  std::uint32_t retry_limit = 10;
  std::string own_origin{};  // empty: the first segment's origin
  std::vector<bool> done{};  // empty: none stored
};

// One track per entry of `tracks`; the queue holds every index whose flag is clear.
MediaRig make_rig(std::vector<TrackPlan> tracks, const RigOptions& options = {});

// A track of one segment.
TrackPlan one_segment(std::string url, std::optional<ByteRange> range = std::nullopt,
                      std::optional<SegmentKey> key = std::nullopt);

http::HttpClient loopback_client(std::chrono::nanoseconds read_timeout = std::chrono::seconds(30));

}  // namespace nuvex::engine::media::test
