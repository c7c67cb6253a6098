#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "nuvex-core/manager/jobs/running_job.hpp"
#include "nuvex-core/manager/jobs/section_piece.hpp"
#include "nuvex-core/manager/jobs/video_job.hpp"
#include "nuvex-core/manager/jobs/ytdlp_download_task.hpp"
#include "nuvex-engine/core/job/job_events.hpp"
#include "nuvex-video/plan/download_plan.hpp"

// The fast road of a video job: every planned stream an engine download into the item's hidden
// work folder (resumable stream by stream), only a section's byte range when a section is asked,
// then ffmpeg puts the output together and the work folder goes.
namespace nuvex::core::manager::jobs {

// Why the accelerated download failed: the text (with its causes) and whether it is the lack of
// free disk space, after which the video tool is not tried.
struct AcceleratedFailure {
  std::string text;
  bool no_space = false;
};

// The media host's domain: a stream whose address holds it gets at most kMediaHostConnections.
inline constexpr std::string_view kMediaHostDomain = "googlevideo.com";
inline constexpr std::uint8_t kMediaHostConnections = 4;

// The connection count of a media stream job: the item's count (0 counts as 1), at most
// kMediaHostConnections when any stream's address holds the media host's domain.
std::uint8_t stream_connections(const video::plan::AcceleratedPlan& plan, std::uint8_t item_connections);

// The smallest request size the engine takes.
inline constexpr std::uint64_t kSmallestRequest = 65536;

// The request-size cap of a stream job fetching `length` bytes (the piece's window, else the
// stream's size when known) over `connections`: the stream's own cap, at most one connection's
// share of the length (never under kSmallestRequest). A request longer than the share is cut by
// the next connection's split of the same bytes, and on a fast link the server has sent the
// rest of it by then: bytes fetched and thrown away.
std::optional<std::uint64_t> stream_request_cap(std::optional<std::uint64_t> chunk_size, std::optional<std::uint64_t> length,
                                                std::uint8_t connections);

// The stream jobs' request: the stream's address and headers, the settings' proxy, overwrite
// into `work_dir` under `file_name`, http1, no retries of its own, `connections` for a media
// stream and 1 for a subtitle or thumbnail, the item's speed limit, the request-size cap above,
// the piece's window, the relay source of a media stream with a page and format, the item's id.
// None when the address does not parse.
std::optional<engine::records::DownloadRequest> stream_request(const video::plan::PlannedStream& stream,
                                                               const std::string& file_name,
                                                               std::optional<std::pair<std::uint64_t, std::uint64_t>> window,
                                                               std::uint8_t connections, const store::DownloadItem& item,
                                                               const settings::Settings& settings);

// A stream job's watcher (its own thread): records the job's first relay answer through `record`
// (when set), then ends; the end of the job's events ends it too. Lost events are passed over.
void watch_relay_compatibility(engine::core::JobEventReceiver events, const std::function<void(bool)>& record);

// Where each input's section starts, from the pieces' start times: the first (audio for an
// audio-only plan) and the second input's offsets of `plan.section`.
void set_input_offsets(video::plan::AcceleratedPlan& plan, const SectionPieces& pieces);

// Runs the plan for `item` (the item to continue with) on the calling thread: the stages
// "Finding the part" (with a section), downloading, "Cutting the part" or "Muxing with ffmpeg",
// then the post-processing steps with their percentages. A stop gives "stopped"; a required
// stream's failure stops the others and gives its explanation; an optional one is skipped.
std::expected<FinishedVideo, AcceleratedFailure> run_accelerated_download(VideoJobHost& host,
                                                                          const store::DownloadItem& item,
                                                                          VideoJobControl& control,
                                                                          video::plan::AcceleratedPlan plan);

}  // namespace nuvex::core::manager::jobs
