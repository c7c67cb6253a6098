#include "nuvex-engine/tests/transfer/support/job_harness.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "nuvex-engine/core/job_start.hpp"
#include "nuvex-engine/http/tls_config.hpp"
#include "nuvex-engine/transfer/http_transfer.hpp"

namespace nuvex::engine::transfer::test {

std::shared_ptr<core::Engine> loopback_engine(core::EngineConfig config, const concurrency::Clock& clock) {
  config.proxy.value = records::ProxyConfig::None{};
  return core::Engine::create(config, http::engine_tls_build(std::nullopt), clock);
}

records::DownloadRequest request_for(std::string url, const std::filesystem::path& dir) {
  records::DownloadRequest request;
  request.url = std::move(url);
  request.destination.dir = dir;
  return request;
}

std::optional<core::JobEvent> RunningJob::next_event(concurrency::Clock::time_point until) {
  auto event = events_.recv_until(concurrency::steady_clock(), until);
  if (!event) return std::nullopt;
  seen_.push_back(*event);
  return std::move(*event);
}

core::JobOutcome RunningJob::finish() {
  auto outcome = job_->wait();
  while (auto event = events_.try_recv()) seen_.push_back(std::move(*event));
  return outcome;
}

RunningJob start_job(const std::shared_ptr<core::Engine>& engine, records::DownloadRequest request,
                     std::optional<records::ResumeState> saved, const concurrency::Clock& clock) {
  auto job = core::start_download(engine, http_transfers(), std::move(request), std::move(saved), {}, clock);
  auto events = job->events();
  EXPECT_TRUE(events.has_value());
  return RunningJob(job, std::move(*events));
}

core::JobOutcome drive_retries(RunningJob& job, concurrency::ManualClock& clock) {
  const auto bound = std::chrono::seconds(20);
  while (auto event = job.next_event(concurrency::steady_clock().now() + bound)) {
    if (const auto* retry = std::get_if<core::job_event::Retrying>(&*event)) {
      EXPECT_TRUE(clock.wait_blocked(1)) << "the job did not wait after Retrying";
      clock.advance(std::chrono::duration_cast<concurrency::Clock::duration>(retry->delay));
    }
    if (std::holds_alternative<core::job_event::Failed>(*event) ||
        std::holds_alternative<core::job_event::Completed>(*event)) {
      break;
    }
  }
  return job.finish();
}

records::ResumeState saved_download(const std::filesystem::path& dir, const std::string& name,
                                    const std::string& content, std::vector<records::SegmentState> segments,
                                    std::string url) {
  records::ResumeState state;
  state.kind = records::ResumeKind::Http;
  state.url = std::move(url);
  state.final_path = dir / name;
  state.part_path = dir / (name + ".vandupart");
  state.total_size = content.size();
  state.resumable = true;
  state.segments = std::move(segments);
  // Only the written spans take space: the rest stays a hole, as in a preallocated part file.
  {
    std::ofstream part(state.part_path, std::ios::binary | std::ios::trunc);
    for (const auto& s : state.segments) {
      part.seekp(static_cast<std::streamoff>(s.start));
      part.write(content.data() + s.start, static_cast<std::streamsize>(s.pos - s.start));
    }
    EXPECT_TRUE(part.good()) << state.part_path;
  }
  std::filesystem::resize_file(state.part_path, content.size());
  return state;
}

std::size_t access_log_hits(const std::filesystem::path& log, std::string_view target) {
  std::ifstream in(log);
  std::size_t hits = 0;
  const std::string needle = " " + std::string(target) + " HTTP/";
  for (std::string line; std::getline(in, line);) {
    if (line.find(needle) != std::string::npos) ++hits;
  }
  return hits;
}

}  // namespace nuvex::engine::transfer::test
