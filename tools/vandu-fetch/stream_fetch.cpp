/*
 * Turns the parsed options into one engine stream job and follows it on the calling thread until
 * it ends. Saved state, when the state file holds any, is read first and decides the address, the
 * resume point and the default connection count. A polling loop then reports retries and progress
 * on stderr and may ask for a pause. The job's outcome sets the exit code and the fate of the
 * state file: removed on success, rewritten on a pause, left as it was on any other error.
 */
#include "tools/vandu-fetch/stream_fetch.hpp"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <thread>

#include "nuvex-base/url/url.hpp"
#include "nuvex-engine/core/engine.hpp"
#include "nuvex-engine/core/job/job_start.hpp"
#include "nuvex-engine/http/client/tls_config.hpp"
#include "nuvex-engine/media/manifest_kind.hpp"
#include "nuvex-engine/records/error_text.hpp"
#include "nuvex-engine/transfer/source_kinds.hpp"
#include "tools/vandu-fetch/progress_line.hpp"
#include "tools/vandu-fetch/state_file.hpp"

namespace nuvex::tools::fetch {

namespace {

using namespace nuvex::engine;

// Returns the exit code 1, so a caller can report and leave in one `return fail(...)`.
int fail(const std::string& text) {
  std::fprintf(stderr, "vandu-fetch: %s\n", text.c_str());
  return 1;
}

// Accepts plain decimal digits filling the whole text: "12" gives 12, while "", "-1", "12p" and a
// value beyond 64 bits give none.
std::optional<std::uint64_t> number(std::string_view text) {
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The share of the stream's segments that are stored, in percent.
double stored_share(const core::JobSnapshot& snap) {
  // Without segments the division below would be 0/0, a NaN; with 3 of 8 complete the result is
  // 37.5.
  if (snap.segments.empty()) return 0;
  std::size_t done = 0;
  for (const auto& s : snap.segments) done += s.state == core::SegmentViewState::Complete ? 1 : 0;
  return 100.0 * static_cast<double>(done) / static_cast<double>(snap.segments.size());
}

std::optional<records::ConflictPolicy> conflict_of(std::string_view text) {
  if (text == "rename") return records::ConflictPolicy::Rename;
  if (text == "overwrite") return records::ConflictPolicy::Overwrite;
  if (text == "fail") return records::ConflictPolicy::Fail;
  return std::nullopt;
}

}  // namespace

bool is_stream_address(std::string_view url) {
  auto parsed = url::Url::parse(url);
  if (!parsed) return false;
  auto kind = media::detect_manifest_kind(std::nullopt, *parsed, "");
  return kind.has_value();
}

std::expected<records::VariantSelection, std::string> parse_variant(std::string_view text) {
  records::VariantSelection selection;
  // A default-constructed selection stands for "best".
  if (text == "best") return selection;
  if (text.starts_with("height:")) {
    // The bound keeps the cast from wrapping: 4294967296 would become 0, so it falls through to
    // the error at the end instead.
    if (auto n = number(text.substr(7)); n && *n <= UINT32_MAX) {
      selection = records::variant_selection::MaxHeight{static_cast<std::uint32_t>(*n)};
      return selection;
    }
  } else if (text.starts_with("index:")) {
    if (auto n = number(text.substr(6))) {
      selection = records::variant_selection::Index{*n};
      return selection;
    }
  }
  return std::unexpected("--variant takes best, height:N or index:N, not " + std::string(text));
}

int run_stream_fetch(const StreamFetch& o) {
  std::optional<SavedRun> saved;
  if (o.state_file) {
    auto read = read_state(*o.state_file);
    if (!read) return fail(read.error());
    saved = std::move(*read);
  }
  const auto conflict = conflict_of(o.conflict);
  if (!conflict) return fail("--conflict takes rename, overwrite or fail");
  core::StreamJobRequest request;
  // On a resume the saved address wins over the one in the options.
  request.url = saved ? saved->state.url : o.url;
  request.destination.dir = std::filesystem::absolute(o.dir);
  request.destination.file_name = o.name;
  request.destination.conflict = *conflict;
  request.variant = o.variant;
  request.remux = o.remux;
  // An explicit count comes first, then the saved run's, then 8.
  const unsigned connections = o.connections.value_or(saved && saved->connections ? *saved->connections : 8u);
  // The request's field holds eight bits: 300 is capped to 255, where a bare cast would give 44.
  request.connections = static_cast<std::uint8_t>(std::min(connections, 255u));

  core::EngineConfig config;
  config.proxy = o.proxy;
  if (o.retries) config.max_retries = *o.retries;
  auto engine = core::Engine::create(config, http::engine_tls_build(o.ca_file, "with --ca-file"));
  auto job = core::start_media(engine, transfer::engine_source_kinds(), request,
                               saved ? std::optional(saved->state) : std::nullopt, {});
  auto events = job->events();
  // A resumed run ignores the share, since it may already be past it and would pause again at
  // once.
  const bool stop_at_share = o.stop_after && !saved;
  bool stopping = false;
  auto last_print = std::chrono::steady_clock::now();
  while (!job->has_ended()) {
    if (events) {
      while (auto e = events->try_recv()) {
        if (auto* r = std::get_if<core::job_event::Retrying>(&*e)) {
          std::fprintf(stderr, "vandu-fetch: %s\n", core::retrying_text(*r).c_str());
        }
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    auto snap = job->snapshot();
    if (!snap) continue;
    const auto now = std::chrono::steady_clock::now();
    if (!o.quiet && now - last_print >= std::chrono::seconds(1) && snap->status != core::JobStatus::Starting) {
      std::fprintf(stderr, "%s\n", progress_line(*snap).c_str());
      last_print = now;
    }
    // `stopping` keeps the pause request to a single one; the loop goes on until the job has
    // really ended.
    if (stop_at_share && !stopping && stored_share(*snap) >= *o.stop_after) {
      job->stop(core::StopReason::Pause);
      stopping = true;
    }
  }
  auto outcome = job->wait();
  if (outcome) {
    // A state left behind would make the next run with this path resume a finished download.
    if (o.state_file) std::filesystem::remove(*o.state_file);
    if (outcome->note) std::fprintf(stderr, "notice: %s\n", outcome->note->c_str());
    for (const auto& extra : outcome->extra_files) std::fprintf(stderr, "also: %s\n", extra.c_str());
    // Only the final path goes to stdout, so a script can capture it; notices and progress use
    // stderr.
    std::printf("%s\n", outcome->final_path.c_str());
    return 0;
  }
  // A pause arrives as an error of the outcome, so it is told apart here before the general
  // failure.
  if (outcome.error().is(records::EngineErrorKind::Paused)) {
    auto state = job->resume_state();
    if (o.state_file && state && *state) {
      // The uncapped count is stored, and a failed write turns the exit code from 3 to 1.
      if (auto w = write_state(*o.state_file, **state, connections); !w) return fail(w.error());
    }
    std::fprintf(stderr, "%s\n", pause_line(job->snapshot() ? std::optional(*job->snapshot()) : std::nullopt,
                                            o.state_file ? o.state_file->string() : std::string())
                                     .c_str());
    return 3;
  }
  return fail(records::short_text(outcome.error()));
}

}  // namespace nuvex::tools::fetch
