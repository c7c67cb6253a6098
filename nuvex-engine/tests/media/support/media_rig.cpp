/*
 * Builds the shared state of a stream job by hand, so that tests can drive workers and fetches
 * without an engine. make_rig takes the planned tracks, sets up progress and headers, and fills
 * the queue last, when the rest is in place.
 */
#include "support/media_rig.hpp"

#include "nuvex-base/url/url.hpp"

namespace nuvex::engine::media::test {

http::HttpClient loopback_client(std::chrono::nanoseconds read_timeout) {
  http::ClientSettings settings;
  settings.proxy.value = records::ProxyConfig::None{};
  settings.user_agent = "Vandu-test/1";
  settings.read_timeout = read_timeout;
  settings.max_idle_per_host = 8;
  return http::build_http_client(settings).value();
}

TrackPlan one_segment(std::string url, std::optional<ByteRange> range, std::optional<SegmentKey> key) {
  TrackPlan track;
  // Copied before the address is moved into the segment below.
  track.label = url;
  track.extension = "ts";
  track.segments.push_back({range, std::move(url), std::move(key)});
  return track;
}

MediaRig make_rig(std::vector<TrackPlan> tracks, const RigOptions& options) {
  // The clock lives on the heap, so its address stays the same when the rig is returned or moved.
  MediaRig rig{testing::fixtures::TempDir::create("media-rig").value(), std::make_unique<concurrency::ManualClock>(),
               nullptr};
  rig.shared = std::make_unique<MediaJobShared>(loopback_client(options.read_timeout), *rig.clock);
  MediaJobShared& shared = *rig.shared;
  StreamPlan plan;
  plan.tracks = std::move(tracks);
  std::uint64_t count = 0;
  for (const auto& t : plan.tracks) count += t.segments.size();
  std::vector<bool> done = options.done;
  // Missing flags count as not stored: {true} for three segments becomes true, false, false.
  done.resize(count, false);
  shared.work_dir = rig.dir / "work";
  std::filesystem::create_directories(shared.work_dir);
  // Reads the plan, so it must come before the tracks are moved out of it.
  shared.progress = std::make_shared<MediaProgress>(plan, shared.work_dir, std::move(done), 0);
  shared.tracks = std::move(plan.tracks);
  shared.headers.append("accept", "*/*");
  shared.retry_limit = options.retry_limit;
  // No random part, so the back-off times can be predicted.
  shared.jitter = [] { return 0.0; };
  shared.own_origin = options.own_origin;
  if (shared.own_origin.empty() && count > 0) {
    // Needs shared.tracks to be filled; an address that does not parse leaves the origin empty.
    if (auto first = url::Url::parse(locate_segment(shared.tracks, 0)->url)) shared.own_origin = first->origin();
  }
  (void)fill_media_queue(shared);
  return rig;
}

}  // namespace nuvex::engine::media::test
