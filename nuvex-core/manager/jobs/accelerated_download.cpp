/*
 * Fetches the streams of a video plan as engine jobs into a work folder, then has the video tools
 * build the output from them. With a section, the byte ranges are found first and the jobs fetch
 * only those; afterwards each piece is joined to its header under the name the plan uses. The run
 * waits for the jobs before it touches their files, and removes the folder only after the output
 * is made, so a stop or failure leaves the partial files for a later resume.
 */
#include "nuvex-core/manager/jobs/accelerated_download.hpp"

#include <fmt/format.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "nuvex-base/concurrency/channel.hpp"
#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/url/url.hpp"
#include "nuvex-core/manager/jobs/live_data.hpp"
#include "nuvex-core/manager/jobs/log_target.hpp"
#include "nuvex-core/manager/jobs/merge_space.hpp"
#include "nuvex-core/manager/jobs/proxy_from_settings.hpp"
#include "nuvex-core/manager/jobs/stream_section.hpp"
#include "nuvex-core/manager/jobs/video_stage_labels.hpp"
#include "nuvex-core/manager/placement/partial_data.hpp"
#include "nuvex-engine/core/job/job_handle.hpp"
#include "nuvex-engine/records/error_text.hpp"
#include "nuvex-video/plan/plan_for_choice.hpp"
#include "nuvex-video/service/video_tools.hpp"

namespace nuvex::core::manager::jobs {

namespace {

namespace fs = std::filesystem;
using engine::core::JobHandle;
using video::plan::AcceleratedPlan;
using video::plan::PlannedStream;
using video::plan::StreamRole;
using Failure = std::unexpected<AcceleratedFailure>;

// Leaves no_space false; only the check before the merge sets it, as that failure rules out the
// video tool too.
Failure failed(std::string text) { return Failure(AcceleratedFailure{std::move(text), false}); }

// The section's offset of the first stream of `role`: none when there is no such stream or it
// has no piece.
std::optional<double> role_offset(const AcceleratedPlan& plan, const SectionPieces& pieces, StreamRole role) {
  // The plan must have a section here. With a section start of 60 s and a piece that begins at
  // 58.5 s the offset is 1.5; a piece that begins at 61 s gives 0, never a negative offset. NaN is
  // tested apart because std::max would pass it through. Only the first stream of the role counts:
  // if it has no piece, later ones are not tried.
  for (const PlannedStream& stream : plan.streams) {
    if (stream.role != role) continue;
    const auto piece = pieces.find(stream.file_name);
    if (piece == pieces.end()) return std::nullopt;
    const double offset = plan.section->start - piece->second.start_time;
    return std::isnan(offset) ? 0.0 : std::max(offset, 0.0);
  }
  return std::nullopt;
}

// Header bytes, then the downloaded piece, into the stream's own file; the piece file goes.
std::expected<void, std::string> assemble_piece(const fs::path& work_dir, const std::string& file_name,
                                                const SectionPiece& piece) {
  const auto fail = [&](const std::string& why) { return std::unexpected("assembling " + file_name + ": " + why); };
  std::ofstream out(work_dir / file_name, std::ios::binary | std::ios::trunc);
  if (!out) return fail(std::error_code(errno, std::system_category()).message());
  // The piece is a byte range out of the stream, so the header has to come before it in the file.
  out.write(piece.header.data(), static_cast<std::streamsize>(piece.header.size()));
  std::ifstream in(work_dir / piece.piece_file_name, std::ios::binary);
  if (!in) return fail(std::error_code(errno, std::system_category()).message());
  char buffer[8192];
  // The last read is usually short and fails, yet gcount still holds its bytes; without that test
  // the tail would be lost. A piece of 20000 bytes gives two full reads of 8192 and one of 3616.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    out.write(buffer, in.gcount());
    if (!out) break;
  }
  // Flushed before the test, so an error in writing the buffered bytes is seen while the piece
  // file still exists.
  out.flush();
  if (!out || in.bad()) return fail("write failed");
  out.close();
  // Closed before the removal, because Windows may refuse to remove an open file. A failed removal
  // is ignored: the file goes with the work folder.
  in.close();
  std::error_code ignored;
  fs::remove(work_dir / piece.piece_file_name, ignored);
  return {};
}

// A stream's job with whether the run may go on without it.
struct StreamJob {
  std::shared_ptr<JobHandle> job;
  bool optional = false;
};

// The post-processing with its steps shown as stages ("Merging video and audio 42%").
std::expected<fs::path, std::string> postprocess(const video::service::VideoTools& tools, const AcceleratedPlan& plan,
                                                 VideoJobControl& control, const std::string& item_id) {
  // The tool blocks the calling thread, so a second thread receives its reports and shows them
  // until the channel closes.
  auto [sender, receiver] = concurrency::make_channel<video::progress::YtdlpProgress>();
  std::jthread shower([&control, &item_id, receiver = std::move(receiver)]() mutable {
    std::optional<video::progress::YtdlpStage> logged;
    while (auto report = receiver.recv()) {
      const auto label = step_label(report->stage);
      // A stage reports many times as its percentage grows; it is logged when it differs from the
      // last one logged, while the shown stage is updated on each report.
      if (label && logged != report->stage) {
        log_video_stage(item_id, *label);
        logged = report->stage;
      }
      // 41.6 becomes " 42%"; a report without a percentage shows the stage alone.
      const std::string suffix =
          report->percent ? fmt::format(" {}%", static_cast<long long>(std::llround(*report->percent))) : std::string();
      control.set_stage_postprocess(report->stage, suffix);
    }
  });
  auto made = tools.postprocess(plan, &sender, control.cancel_token());
  { auto closing = std::move(sender); }
  // The sender has to be gone by now, or the thread would wait for another report and the join
  // would not return. The join also keeps `control` and `item_id` alive for as long as the thread
  // uses them.
  shower.join();
  if (!made) return std::unexpected(made.error().message());
  return std::move(*made);
}

}  // namespace

void watch_relay_compatibility(engine::core::JobEventReceiver events, const std::function<void(bool)>& record) {
  while (true) {
    auto event = events.recv();
    if (!event) {
      // Lagging means events were lost, not that the job ended, so the wait goes on; any other
      // error ends the watch.
      if (event.error().error == concurrency::WaitError::lagged) continue;
      return;
    }
    if (const auto* relay = std::get_if<engine::core::job_event::RelayCompatible>(&*event)) {
      if (record) record(relay->compatible);
      return;
    }
  }
}

std::uint8_t stream_connections(const AcceleratedPlan& plan, std::uint8_t item_connections) {
  const std::uint8_t count = std::max<std::uint8_t>(item_connections, 1);
  for (const PlannedStream& stream : plan.streams) {
    if (stream.url.find(kMediaHostDomain) != std::string::npos) return std::min(count, kMediaHostConnections);
  }
  return count;
}

std::optional<std::uint64_t> stream_request_cap(std::optional<std::uint64_t> chunk_size, std::optional<std::uint64_t> length,
                                                std::uint8_t connections) {
  // A single connection has no neighbour to split the bytes with, and an unknown length has no
  // share, so the stream's own cap stands, even when there is none.
  if (!length || connections <= 1) return chunk_size;
  // The share is rounded up: 10,000,000 bytes over 3 connections give 3,333,334. 100,000 bytes
  // over 4 would give 25,000 and are raised to 65,536. The stream's own cap still wins when it is
  // smaller.
  const std::uint64_t share = std::max(*length / connections + (*length % connections != 0), kSmallestRequest);
  return chunk_size ? std::min(*chunk_size, share) : share;
}

std::optional<engine::records::DownloadRequest> stream_request(const PlannedStream& stream, const std::string& file_name,
                                                               std::optional<std::pair<std::uint64_t, std::uint64_t>> window,
                                                               std::uint8_t connections, const store::DownloadItem& item,
                                                               const settings::Settings& settings) {
  auto address = url::Url::parse(stream.url);
  if (!address) return std::nullopt;
  engine::records::DownloadRequest request;
  request.url = address->href();
  request.headers = stream.headers;
  request.proxy = proxy_from_settings(settings.proxy);
  request.destination.dir = item.save_dir / placement::video_work_dir_name(item.id);
  request.destination.file_name = file_name;
  request.destination.conflict = engine::records::ConflictPolicy::Overwrite;
  request.connections = video::postprocess::is_media_role(stream.role) ? connections : 1;
  request.http = engine::records::HttpPreference::Http1Only;
  request.speed_limit = item.speed_limit;
  request.max_retries = 0;
  // The window's end is exclusive here: 1000 to 5000 is 4000 bytes. Taking the smaller bound off
  // gives 0 for a reversed window, where a plain subtraction would wrap to a huge length.
  const auto length = window ? std::optional(window->second - std::min(window->first, window->second)) : stream.size;
  // Uses the request's connections, set above, not the parameter: a subtitle has 1 and so keeps
  // its own cap.
  request.max_request_size = stream_request_cap(stream.chunk_size, length, request.connections);
  request.window = window;
  if (video::postprocess::is_media_role(stream.role) && stream.page_url && stream.format_id) {
    request.relay_source = engine::records::RelaySource{*stream.page_url, *stream.format_id};
  }
  request.relay_item = item.id;
  return request;
}

void set_input_offsets(AcceleratedPlan& plan, const SectionPieces& pieces) {
  if (!plan.section) return;
  const auto video = role_offset(plan, pieces, StreamRole::video);
  const auto audio = role_offset(plan, pieces, StreamRole::audio);
  const auto muxed = role_offset(plan, pieces, StreamRole::muxed);
  // Extracting audio sets the main offset alone, preferring the audio stream, then a muxed one,
  // then the video.
  if (plan.audio_extract) {
    plan.section->main_start = audio ? *audio : muxed ? *muxed : video.value_or(0.0);
    return;
  }
  // Otherwise the main input is the video or, without one, the muxed stream, and a separate audio
  // stream has its own offset. The two can differ because each piece has its own start time.
  plan.section->main_start = video ? *video : muxed.value_or(0.0);
  plan.section->audio_start = audio.value_or(0.0);
}

std::expected<FinishedVideo, AcceleratedFailure> run_accelerated_download(VideoJobHost& host,
                                                                          const store::DownloadItem& item,
                                                                          VideoJobControl& control,
                                                                          AcceleratedPlan plan) {
  const settings::Settings settings = host.settings();
  // The leading dot of its name hides the folder.
  const fs::path work_dir = item.save_dir / placement::video_work_dir_name(item.id);
  std::error_code ec;
  fs::create_directories(work_dir, ec);
  if (ec) return failed("create " + work_dir.string() + ": " + ec.message());

  // States are kept by file name. A resume value that cannot be read counts as none, so the
  // streams start without a saved state.
  const StreamStates saved = stream_resume_map_from_value(item.resume).value_or(StreamStates{});
  const std::uint8_t connections = stream_connections(plan, item.connections);

  SectionPieces pieces;
  if (plan.section) {
    control.set_stage_finding_part();
    log_video_stage(item.id, kFindingPart);
    auto found = fetch_stream_section(*host.engine(), settings, work_dir, plan.streams, plan.section->start,
                                      plan.section->length, control.cancel_token());
    // Tested before the result, so a search that failed because of the stop is reported as stopped
    // and not as an error.
    if (control.cancelled()) return failed(std::string(kStoppedText));
    if (!found) return failed(std::move(found.error()));
    pieces = std::move(*found);
    set_input_offsets(plan, pieces);
  }

  std::vector<StreamJob> jobs;
  for (const PlannedStream& stream : plan.streams) {
    // A stream without a piece is fetched whole, under its own name. A piece has a different file
    // name, and its saved state is looked up under that one.
    const auto piece = pieces.find(stream.file_name);
    const bool cut = piece != pieces.end();
    const std::string file_name = cut ? piece->second.piece_file_name : stream.file_name;
    auto request = stream_request(stream, file_name,
                                  cut ? std::optional(std::pair(piece->second.first_byte, piece->second.end_byte))
                                      : std::nullopt,
                                  connections, item, settings);
    if (!request) continue;
    std::optional<engine::records::ResumeState> state;
    if (const auto found = saved.find(file_name); found != saved.end()) state = found->second;
    auto job = host.start_stream_job(std::move(*request), std::move(state), item.queue_id);
    if (auto events = job->events()) {
      // The thread may outlive this call, so it owns its events and its recorder and refers to no
      // local. If it cannot start, only the relay answer goes unrecorded; the download goes on.
      auto watcher = concurrency::spawn_detached(
          "nuvex-relay-watch", kLogTarget,
          [events = std::move(*events), record = host.relay_recorder(item.id)]() mutable {
            watch_relay_compatibility(std::move(events), record);
          });
      if (!watcher) log::warn(kLogTarget, "relay answer not followed: " + watcher.error().message, {{"id", item.id}});
    }
    jobs.push_back(StreamJob{std::move(job), stream.optional});
  }

  std::vector<std::shared_ptr<JobHandle>> handles;
  handles.reserve(jobs.size());
  for (const auto& job : jobs) handles.push_back(job.job);
  control.replace_engine_jobs(handles);
  control.set_stage_streams();

  // Waits in the plan's order, so a failure in a later stream is acted on only once the earlier
  // ones have ended.
  for (const StreamJob& stream : jobs) {
    const engine::core::JobOutcome outcome = stream.job->wait();
    if (outcome) continue;
    const engine::records::EngineError& error = outcome.error();
    if (stream.optional) {
      log::info(kLogTarget, "optional stream skipped: " + engine::records::error_explanation(error));
      continue;
    }
    // The other streams end too before the run does: a stream's state is whole only once it has
    // ended (the item's resume value is read from them next), and none works on past the run.
    if (error.is(engine::records::EngineErrorKind::Cancelled) || error.is(engine::records::EngineErrorKind::Paused)) {
      for (const auto& other : jobs) (void)other.job->wait();  // each was told to stop with it
      return failed(std::string(kStoppedText));
    }
    // All are told to stop before any is waited for; otherwise each wait could last as long as
    // that stream's remaining download.
    for (const auto& other : jobs) other.job->stop(engine::core::StopReason::Abort);
    for (const auto& other : jobs) (void)other.job->wait();
    return failed(engine::records::error_explanation(error));
  }
  control.clear_engine_jobs();

  for (const auto& [file_name, piece] : pieces) {
    if (auto made = assemble_piece(work_dir, file_name, piece); !made) return failed(std::move(made.error()));
  }
  control.set_stage_cut_or_mux(!pieces.empty());
  log_video_stage(item.id, pieces.empty() ? kMuxing : kCuttingPart);
  // Comes before the space check and the post-processing, since both work from the plan's file
  // paths.
  video::plan::rebase_plan_files(plan, work_dir);

  std::vector<std::optional<fs::path>> files;
  files.reserve(plan.files.size());
  for (const auto& file : plan.files) files.push_back(file.path);
  if (auto room = check_merge_space(files, plan.output, host.free_space()); !room) {
    return Failure(AcceleratedFailure{room.error().message(), true});
  }

  auto output = postprocess(*host.video_tools(), plan, control, item.id);
  if (!output) return failed(std::move(output.error()));

  // The output must lie outside the work folder, or it would go too. file_size then overwrites
  // `ec`, so a folder that cannot be removed does not fail the finished video, and a size that
  // cannot be read is given as 0.
  fs::remove_all(work_dir, ec);
  const std::uint64_t size = fs::file_size(*output, ec);
  return FinishedVideo{std::move(*output), ec ? 0 : size};
}

}  // namespace nuvex::core::manager::jobs
