/*
 * Builds engines, requests and saved states for the transfer tests, runs jobs, and reads back what
 * a server logged. A test makes an engine, passes it to start_job and follows the RunningJob it
 * gets, whose seen_ list gathers the events as they are received. drive_retries does that
 * following for a job on a manual clock. The log readers share lines_for, so hits and ranges are
 * taken from the same lines.
 */
#include "nuvex-engine/tests/transfer/support/job_harness.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <fstream>

#include "nuvex-engine/core/job/job_start.hpp"
#include "nuvex-engine/http/client/tls_config.hpp"
#include "nuvex-engine/transfer/source_kinds.hpp"

namespace nuvex::engine::transfer::test {

std::shared_ptr<core::Engine> loopback_engine(core::EngineConfig config, const concurrency::Clock& clock) {
  // This replaces a proxy the caller has set in the configuration too.
  config.proxy.value = records::ProxyConfig::None{};
  return core::Engine::create(config, http::engine_tls_build(std::nullopt), clock);
}

records::DownloadRequest request_for(std::string url, const std::filesystem::path& dir) {
  records::DownloadRequest request;
  request.url = std::move(url);
  request.destination.dir = dir;
  return request;
}

core::EngineConfig fixed_requests_config(std::uint64_t min_split, std::uint64_t request_size) {
  core::EngineConfig config;
  config.min_split_size = min_split;
  // With the first size equal to the largest, requests have no room to grow.
  config.initial_request_size = request_size;
  config.max_request_size = request_size;
  return config;
}

std::optional<core::JobEvent> RunningJob::next_event(concurrency::Clock::time_point until) {
  // The bound runs on the steady clock even when the job has a manual one, which would stand still
  // while the test waits here.
  auto event = events_.recv_until(concurrency::steady_clock(), until);
  if (!event) return std::nullopt;
  // The copy goes into the record first, because the event itself is moved out to the caller.
  seen_.push_back(*event);
  return std::move(*event);
}

core::JobOutcome RunningJob::finish() {
  // Waiting comes first, so that events sent up to the end of the job are in the queue when it is
  // emptied and all() can find them.
  auto outcome = job_->wait();
  while (auto event = events_.try_recv()) seen_.push_back(std::move(*event));
  return outcome;
}

RunningJob start_job(const std::shared_ptr<core::Engine>& engine, records::DownloadRequest request,
                     std::optional<records::ResumeState> saved, const concurrency::Clock& clock) {
  auto job = core::start_download(engine, segmented_source_kinds(), std::move(request), std::move(saved), {}, clock);
  auto events = job->events();
  EXPECT_TRUE(events.has_value());
  return RunningJob(job, std::move(*events));
}

// The 20 seconds of real time start anew with every event. Without an event in that time the loop
// ends as it does after Failed or Completed, and finish then waits for the outcome with no bound
// of its own.
core::JobOutcome drive_retries(RunningJob& job, concurrency::ManualClock& clock) {
  const auto bound = std::chrono::seconds(20);
  while (auto event = job.next_event(concurrency::steady_clock().now() + bound)) {
    if (const auto* retry = std::get_if<core::job_event::Retrying>(&*event)) {
      // The job must be asleep before the clock moves, or its wait could start from the time
      // already moved on and not end.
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

// The content must reach at least to the pos of each segment, since that many bytes are read from
// it. With ten bytes of content and segments 0 to 3 and 6 to 8, bytes 0-2 and 6-7 are written, 3-5
// are skipped by the seek, and the resize adds 8-9.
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
    // The inner block closes the stream, so its buffer is on disk before resize_file sets the
    // final length.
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

namespace {

// The log lines whose request line names `target`.
std::vector<std::string> lines_for(const std::filesystem::path& log, std::string_view target) {
  std::ifstream in(log);
  std::vector<std::string> lines;
  // The space before and " HTTP/" after make the target match whole: "/f.bin" finds neither
  // "/dir/f.bin" nor "/f.bin?x=1".
  const std::string needle = " " + std::string(target) + " HTTP/";
  for (std::string line; std::getline(in, line);) {
    if (line.find(needle) != std::string::npos) lines.push_back(std::move(line));
  }
  return lines;
}

// The whole text must be digits: an empty text, "12a" and a value beyond 64 bits all give nullopt.
std::optional<std::uint64_t> number(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::size_t access_log_hits(const std::filesystem::path& log, std::string_view target) {
  return lines_for(log, target).size();
}

// One range is added for each matching line, even one that fails the check, so the result is as
// long as access_log_hits counts.
std::vector<LoggedRange> access_log_ranges(const std::filesystem::path& log, std::string_view target) {
  std::vector<LoggedRange> ranges;
  for (const std::string& line : lines_for(log, target)) {
    constexpr std::string_view key = "range=\"bytes=";
    const auto at = line.rfind(key);
    if (at == std::string::npos) {
      ranges.push_back(LoggedRange{});
      continue;
    }
    // The range has to be the last field of the line, as the text runs to the end less the closing
    // quote. From range="bytes=100-199" comes 100-199, giving first 100 and last 199; 100- gives
    // no last.
    const std::string_view range_text(line.data() + at + key.size(), line.size() - at - key.size() - 1);
    const auto dash = range_text.find('-');
    const auto first = number(range_text.substr(0, dash));
    EXPECT_TRUE(dash != std::string_view::npos && first.has_value()) << line;
    const auto last_text = dash == std::string_view::npos ? std::string_view() : range_text.substr(dash + 1);
    ranges.push_back(LoggedRange{first.value_or(0), last_text.empty() ? std::nullopt : number(last_text)});
  }
  return ranges;
}

}  // namespace nuvex::engine::transfer::test
