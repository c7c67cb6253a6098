/*
 * Runs a stream download from its address to the finished file. It plans the tracks, takes over a
 * saved work folder or reserves a new one, and lets a group of workers fill that folder with
 * segments while the job thread reports progress. Then it joins the segments of each track and
 * either remuxes them into one file or places them as they are. The progress object is shared by
 * the workers, the reports and the resume state. The work folder is removed only after the output
 * has been placed, so a failure before that leaves the segments for a later run.
 */
#include "nuvex-engine/media/job/stream_job.hpp"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <utility>

#include "nuvex-base/concurrency/sleep.hpp"
#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-base/url/url.hpp"
#include "nuvex-engine/core/engine.hpp"
#include "nuvex-engine/http/client/http_client.hpp"
#include "nuvex-engine/http/headers/request_headers.hpp"
#include "nuvex-engine/http/remote_info.hpp"
#include "nuvex-engine/media/ffmpeg_program.hpp"
#include "nuvex-engine/media/job/media_queue.hpp"
#include "nuvex-engine/media/job/media_resume.hpp"
#include "nuvex-engine/media/job/stream_output.hpp"
#include "nuvex-engine/media/job/stream_planning.hpp"
#include "nuvex-engine/storage/media_work.hpp"
#include "nuvex-engine/storage/move.hpp"

namespace nuvex::engine::media {

namespace {

using records::EngineError;
constexpr std::string_view log_target = "nuvex_engine::media::job";
constexpr auto kProgressPeriod = std::chrono::milliseconds(250);

core::StreamResult failed(EngineError error, std::optional<records::ResumeState> state = std::nullopt) {
  return core::StreamResult{std::unexpected(std::move(error)), std::move(state)};
}

// The error of a step that a stop may have ended: the stop's, when the job was stopped.
EngineError or_stop(const core::JobHandle& job, EngineError error) {
  // An aborted request often shows up as some other error; asking the job's token first gives the
  // reason for the stop instead.
  if (job.stop_token().stop_requested()) return core::stop_error(job.stop_reason());
  return error;
}

std::expected<http::HttpClient, EngineError> stream_client(const core::Engine& engine, const core::StreamJobRequest& request,
                                                           const core::EngineConfig& config, std::uint8_t connections) {
  auto tls = engine.client_settings();
  if (!tls) return std::unexpected(tls.error());
  http::ClientSettings settings;
  settings.tls = **tls;
  settings.proxy = request.proxy.value_or(config.proxy);
  // An empty user agent counts as none given and falls back to the configured one.
  settings.user_agent = request.user_agent && !request.user_agent->empty() ? *request.user_agent : config.user_agent;
  settings.connect_timeout = config.connect_timeout;
  settings.read_timeout = config.read_timeout;
  // One idle connection per worker may stay open, so workers can reuse connections from one
  // segment to the next.
  settings.max_idle_per_host = connections;
  settings.http = records::HttpPreference::Http1Only;
  return http::build_http_client(settings);
}

// Where a new download goes and what it starts with.
struct Target {
  std::filesystem::path final_path;
  std::filesystem::path work_dir;
  // By global segment index; all clear for a new download.
  std::vector<bool> done;
  // Bytes already on disk for the set flags, 0 for a new download.
  std::uint64_t stored = 0;
};

// The state of a work folder about to be made, nothing fetched yet: kept by the caller as the
// download's resume state, it makes a start after a kill take that folder over under that name.
records::ResumeState announced_state(const core::StreamJobRequest& request, const StreamPlan& plan,
                                     const std::string& final_url) {
  records::ResumeState state;
  state.version = 1;
  state.kind = records::ResumeKind::Media;
  state.url = request.url;
  state.final_url = final_url;
  state.resumable = true;
  records::MediaResumeState media;
  media.kind = plan.kind == ManifestKind::Dash ? "dash" : "hls";
  // Labels and counts go in plan order, because restore_media compares them position by position.
  // No completed index is set, as nothing has been fetched.
  for (const TrackPlan& track : plan.tracks) {
    media.tracks.push_back(track.label);
    media.segment_counts.push_back(static_cast<std::uint32_t>(track.segments.size()));
  }
  state.media = std::move(media);
  return state;
}

std::expected<Target, EngineError> fresh_target(const core::StreamJobRequest& request, const StreamPlan& plan,
                                                const core::EngineConfig& config, std::string_view extension,
                                                const core::OutputHooks& hooks, const std::string& final_url) {
  const std::string name = stream_file_name(request.destination.file_name, plan.base_name, extension);
  std::error_code ec;
  // The folder has to exist before a name can be reserved in it.
  std::filesystem::create_directories(request.destination.dir, ec);
  if (ec) return std::unexpected(EngineError::from_io(ec, 0));
  storage::BeforePartFile announce;
  if (hooks.part_file) {
    // The callback refers to this function's arguments and must not be used after it returns. The
    // paths are filled in here because they are known only once the reservation has chosen them.
    announce = [&](const std::filesystem::path& final_path, const std::filesystem::path& work_dir) {
      records::ResumeState state = announced_state(request, plan, final_url);
      state.part_path = work_dir;
      state.final_path = final_path;
      state.media->work_dir = work_dir;
      hooks.part_file(state);
    };
  }
  auto reserved = storage::reserve_media_target(request.destination.dir, name, config.part_suffix,
                                                request.destination.conflict, announce);
  if (!reserved) return std::unexpected(reserved.error());
  // Tracks of 120 and 60 segments give 180 flags: 0 to 119 for the first and 120 to 179 for the
  // second.
  std::uint64_t count = 0;
  for (const auto& t : plan.tracks) count += t.segments.size();
  return Target{reserved->final_path, reserved->work_dir, std::vector<bool>(count, false), 0};
}

// The end of one worker, reported to the job thread.
struct WorkerEnds {
  std::mutex mutex;  // "worker ends lock"
  std::condition_variable_any changed;
  // One entry for each ended worker, guarded by the mutex and taken out by the job thread.
  std::deque<std::expected<void, EngineError>> results;
};

// Runs the workers and reports progress until they have all ended; the first error.
std::optional<EngineError> run_workers(const std::shared_ptr<MediaJobShared>& shared, core::JobHandle& job,
                                       std::uint8_t connections) {
  // The workers have a stop source derived from the job's. An error in one stops the others
  // through it without marking the job itself as stopped, a difference download_stream relies on
  // later.
  const core::JobStopSource workers_stop = job.stop_source().child();
  // Shared with each worker's closure, so the mutex and the condition stay alive until the last
  // worker has let go of them.
  auto ends = std::make_shared<WorkerEnds>();
  std::vector<concurrency::ScopedTask<void>> tasks;
  std::size_t running = 0;
  std::optional<EngineError> first_error;
  for (std::uint8_t i = 0; i < connections; ++i) {
    auto task = concurrency::spawn_scoped(
        "nuvex-segment", log_target, [shared, ends, token = workers_stop.token()](std::stop_token) {
          std::expected<void, EngineError> result;
          // Each worker has to push exactly one result, exceptions included: the loop below counts
          // them, and a missing one would keep it waiting forever.
          try {
            result = media_queue_task(*shared, token);
          } catch (const std::exception& e) {
            result = std::unexpected(EngineError::internal(std::string("segment worker panicked: ") + e.what()));
          } catch (...) {
            result = std::unexpected(EngineError::internal("segment worker panicked: unknown exception"));
          }
          {
            std::lock_guard lock(ends->mutex);
            ends->results.push_back(std::move(result));
          }
          ends->changed.notify_all();
        });
    // Workers already started are told to stop and still collected below. If the very first one
    // fails to start, the count is 0 and the loop is skipped.
    if (!task) {
      first_error = EngineError::internal("segment worker panicked: " + task.error().message);
      workers_stop.request_stop(core::StopReason::Abort);
      break;
    }
    tasks.push_back(std::move(*task));
    ++running;
  }

  const concurrency::Clock& clock = job.clock();
  concurrency::Interval ticks(clock, kProgressPeriod);
  // A count that cannot be read is reported as an unknown total or as 0 in flight and does not end
  // the download.
  auto report = [&] {
    const auto estimate = shared->progress->estimated_total();
    const auto in_flight = shared->progress->in_flight_count();
    (void)job.update_progress(shared->progress->downloaded_now(), estimate ? *estimate : std::nullopt,
                              in_flight ? static_cast<std::uint32_t>(*in_flight) : 0, connections);
  };
  while (running > 0) {
    std::unique_lock lock(ends->mutex);
    // Wakes for a result or for the next tick, whichever is first. The predicate also catches a
    // result pushed before the wait began.
    clock.wait_until(lock, ends->changed, ticks.next(), {}, [&] { return !ends->results.empty(); });
    while (!ends->results.empty()) {
      auto result = std::move(ends->results.front());
      ends->results.pop_front();
      --running;
      // Only the first error is kept. Workers stopped because of it end with success, so they do
      // not replace it.
      if (!result && !first_error) {
        first_error = std::move(result.error());
        workers_stop.request_stop(core::StopReason::Abort);
      }
    }
    // Released before reporting, so a worker that is ending need not wait for the job's update.
    lock.unlock();
    // A result may wake the loop early; the report still waits until the 250 ms period is over.
    if (clock.now() >= ticks.next()) {
      (void)ticks.tick({});
      report();
    }
  }
  // A result is pushed shortly before its thread ends, so the tasks themselves are waited for as
  // well.
  for (auto& task : tasks) (void)task.wait();
  // Gives the job the closing numbers, which otherwise would be as old as the last tick.
  report();
  return first_error;
}

}  // namespace

// Failures after the workers have run carry the resume state, when one could be built, so the
// stored segments remain usable.
core::StreamResult download_stream(core::StreamRun run) {
  core::Engine& engine = *run.engine;
  core::JobHandle& job = *run.job;
  const core::StreamJobRequest& request = run.request;
  const auto config = engine.config();
  const std::uint8_t connections = engine.connections_for(request.connections);

  auto client = stream_client(engine, request, *config, connections);
  if (!client) return failed(client.error());
  auto headers = http::build_request_headers(request.headers, request.cookies, request.referer);
  if (!headers) return failed(headers.error());
  auto address = url::Url::parse(request.url);
  if (!address) return failed(EngineError::invalid_url(request.url));
  const std::string own_origin = address->origin();
  // Reads the headers and the origin by reference and serves planning only. The headers are moved
  // into the shared state further down, so it must not be called after that.
  auto headers_for = [&](const std::string& url) { return headers_for_address(*headers, own_origin, url); };

  std::optional<ManifestKind> hint;
  if (request.format) hint = *request.format == core::StreamFormat::Dash ? ManifestKind::Dash : ManifestKind::Hls;
  auto planned = plan_stream(*client, headers_for, *address, hint, request.variant, job.stop_token());
  // A stop during planning is returned as that stop and not as the failed request it caused.
  if (!planned) return failed(or_stop(job, planned.error()));
  const StreamPlan& plan = planned->plan;

  const std::string program = ffmpeg_program(config->ffmpeg_path ? std::optional(config->ffmpeg_path->string()) : std::nullopt).program;
  // The program is probed only when remuxing is wanted.
  const bool ffmpeg = request.remux && probe_ffmpeg(program, job.stop_token());
  // Checked before the probe's answer is used, since a probe cut short by a stop could look like a
  // missing program.
  if (job.stop_token().stop_requested()) return failed(core::stop_error(job.stop_reason()));
  // DASH gets mp4 with or without the program; HLS gets it only for a remux and otherwise keeps
  // its first track's extension. This relies on the plan having at least one track.
  const std::string extension = plan.kind == ManifestKind::Dash || ffmpeg ? "mp4" : plan.tracks[0].extension;

  Target target;
  // A saved state of another kind is passed over and the download starts fresh.
  if (run.saved && run.saved->kind == records::ResumeKind::Media) {
    auto restored = restore_media(plan, *run.saved);
    if (!restored) return failed(restored.error().error, restored.error().keep);
    target = Target{restored->final_path, restored->work_dir, std::move(restored->done), restored->stored_bytes};
  } else {
    auto fresh = fresh_target(request, plan, *config, extension, run.hooks, planned->final_url.href());
    if (!fresh) return failed(fresh.error());
    target = std::move(*fresh);
  }

  auto progress = std::make_shared<MediaProgress>(plan, target.work_dir, target.done, target.stored);
  // The paths have to be in the meta data before a resume state can be built, as the progress
  // gives none without them.
  if (auto meta = job.lock_meta()) {
    (*meta)->final_url = planned->final_url.href();
    (*meta)->part_path = target.work_dir;
    (*meta)->final_path = target.final_path;
    (*meta)->resumable = true;
  } else {
    return failed(meta.error());
  }
  if (auto set = job.set_source(core::JobSource(std::shared_ptr<core::MediaSource>(progress))); !set) return failed(set.error());
  auto info = std::make_shared<http::RemoteInfo>();
  info->final_url = planned->final_url.href();
  // A file name on disk need not be valid UTF-8, so it is converted for the event.
  info->file_name = text::to_valid_utf8(target.final_path.filename().string());
  info->content_type = std::string(content_type_of(extension));
  info->accepts_ranges = true;
  job.emit(core::job_event::Probed{info});
  (void)job.change_status(core::StatusEvent::DataFlowing, "stream planned");

  auto shared = std::make_shared<MediaJobShared>(std::move(*client), job.clock());
  shared->headers = std::move(*headers);
  shared->own_origin = own_origin;
  shared->tracks = plan.tracks;
  // Every chunk passes the job's own limiter, then those given with the run, then the engine-wide
  // one.
  shared->limiters.push_back(job.limiter());
  shared->limiters.insert(shared->limiters.end(), run.limiters.begin(), run.limiters.end());
  shared->limiters.push_back(engine.global_limiter());
  shared->work_dir = target.work_dir;
  shared->progress = progress;
  shared->job = run.job;
  shared->retry_limit = request.max_retries.value_or(config->max_retries);
  // The queue must be full before the workers start, because a worker that finds it empty ends at
  // once.
  if (auto filled = fill_media_queue(*shared); !filled) return failed(filled.error());

  // Stored bytes are already in the counter here; the difference taken at the end leaves them out.
  const std::uint64_t before = progress->downloaded_now();
  std::optional<EngineError> worker_error = run_workers(shared, job, connections);
  // The meta data is copied out first: the two locks are never held together.
  std::optional<records::ResumeState> resume;
  std::optional<core::JobMeta> meta;
  if (auto guard = job.lock_meta()) meta = **guard;
  if (meta) {
    if (auto state = progress->resume_state(*meta)) resume = std::move(*state);
  }
  // A worker's error takes precedence over a stop of the job.
  if (worker_error) return failed(std::move(*worker_error), resume);
  // Flags that cannot be read count as not complete, so nothing is joined on a doubtful state.
  const bool complete = progress->is_complete().value_or(false);
  if (!complete) {
    // Stopped workers end without an error, so clear flags together with the job's token reveal
    // the stop.
    if (job.stop_token().stop_requested()) return failed(core::stop_error(job.stop_reason()), resume);
    return failed(EngineError::internal("the segment workers ended before every segment was stored"), resume);
  }

  (void)job.change_status(core::StatusEvent::Remux, "every segment stored");
  std::vector<storage::TrackSegments> tracks;
  for (const auto& t : plan.tracks) tracks.push_back({t.segments.size(), t.extension});
  auto joined = storage::join_track_segments(tracks, target.work_dir);
  if (!joined) return failed(EngineError::from_io(joined.error(), 0), resume);

  // The caller records the output's place before it moves there (and again should another
  // program take that name meanwhile), so a process killed after the move finds it there.
  const auto conflict = request.destination.conflict;
  const std::filesystem::path planned_path = storage::planned_final_path(target.final_path, conflict);
  const auto announce = [&](const std::filesystem::path& output, const std::filesystem::path& place) {
    // If the size cannot be read the hook is not called, and the move goes ahead all the same.
    std::error_code size_ec;
    const auto length = std::filesystem::file_size(output, size_ec);
    if (run.hooks.finishing && !size_ec) run.hooks.finishing(place, length);
  };
  core::FinishedDownload finished;
  if (ffmpeg) {
    // The suffix is appended to the whole name, so movie.mp4 is remuxed into movie.mp4.remux.mp4
    // in the same folder and moved from there.
    std::filesystem::path output = target.final_path;
    output += ".remux.mp4";
    auto remuxed = remux_tracks(program, *joined, output, job.stop_token());
    if (!remuxed) {
      return failed(remuxed.error().stopped ? core::stop_error(job.stop_reason()) : remuxed.error().error, resume);
    }
    announce(output, planned_path);
    auto placed = storage::move_media_output(output, planned_path, conflict);
    if (!placed) return failed(placed.error(), resume);
    // The output already lies at its new place, so its size is read there and both arguments are
    // that path.
    if (*placed != planned_path) announce(*placed, *placed);
    finished.final_path = *placed;
  } else {
    // Only the first track's file is announced; the others are listed as extra files. The check
    // keeps front() from being called on an empty list.
    if (!joined->empty()) announce(joined->front(), planned_path);
    auto placed = place_tracks(*joined, plan.tracks, planned_path, conflict);
    if (!placed) return failed(placed.error(), resume);
    if (placed->final_path != planned_path) announce(placed->final_path, placed->final_path);
    finished.final_path = placed->final_path;
    finished.extra_files = placed->extra_files;
    // Tells the two cases without a remux apart: wanted but no program found, or switched off in
    // the request.
    finished.note = std::string(request.remux ? kFfmpegNotFoundNote : kRemuxDisabledNote);
  }

  std::error_code ec;
  std::filesystem::remove_all(target.work_dir, ec);
  // The output is already in place, so a folder that cannot be removed is only logged.
  if (ec) log::warn(log_target, "cannot remove the work folder", {{"folder", target.work_dir.string()}, {"error", ec.message()}});
  // This call sets the error code anew, so a failed removal above does not turn the length into 0.
  const auto size = std::filesystem::file_size(finished.final_path, ec);
  finished.length = ec ? 0 : size;
  const std::uint64_t after = progress->downloaded_now();
  // Starting at 300 stored bytes and ending at 1000 gives 700 fetched. The counter can also go
  // down, and the comparison keeps the unsigned difference from wrapping.
  finished.fetched = after > before ? after - before : 0;
  finished.elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(job.clock().now() - run.started);
  // The output may have been placed under another name than the one reserved, so the meta data
  // takes the actual path and size.
  if (auto meta = job.lock_meta()) {
    (*meta)->final_path = finished.final_path;
    (*meta)->total = finished.length;
  }
  return core::StreamResult{std::move(finished), std::nullopt};
}

void install_stream_download(core::SourceKindRegistry& registry) {
  (void)registry.install(core::SourceKindId::Stream,
                         core::StreamFactory([] { return std::make_unique<StreamDownload>(); }));
}

}  // namespace nuvex::engine::media
