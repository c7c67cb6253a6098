/*
 * Builds the progress shown for an item from the live state of its running job, with the stored
 * item filling in what the job cannot tell yet. job_progress picks one of three builders by the
 * job's kind: an engine job is read from its snapshot and last retry, a video from the sum of its
 * streams or the tool's own figures, a torrent from its status.
 */
#include "nuvex-core/manager/jobs/job_progress.hpp"

#include <chrono>
#include <fmt/format.h>
#include <variant>
#include <vector>

namespace nuvex::core::manager::jobs {

namespace {

using engine::core::JobStatus;
using store::DownloadStatus;

std::optional<std::uint64_t> whole_seconds(const std::optional<std::chrono::nanoseconds>& left) {
  if (!left) return std::nullopt;
  // The cast drops the fraction, so 9.9 s gives 9. A negative time gives 0 instead of wrapping to
  // a huge unsigned number.
  const auto secs = std::chrono::duration_cast<std::chrono::seconds>(*left).count();
  return secs > 0 ? static_cast<std::uint64_t>(secs) : 0;
}

JobProgress engine_progress(const EngineJobEntry& entry, const store::DownloadItem& item) {
  JobProgress out;
  out.id = item.id;
  auto snap = entry.job()->snapshot();
  // Without a snapshot the item's stored status and figures are repeated; speed, time left and
  // connections keep their defaults.
  if (!snap) {
    out.status = item.status;
    out.downloaded = item.downloaded;
    out.size = item.size;
    out.detail = entry.detail();
    return out;
  }
  // A retry announced since the job last received bytes is still ahead or under way.
  const std::optional<RetryNotice> retry = entry.retry();
  // A retry announced at 500 bytes is pending while the job still counts 500 and over once it
  // counts 501.
  const bool retry_pending = retry && snap->downloaded <= retry->downloaded;
  // A pending retry's text takes the place of the entry's detail. Only the starting and
  // transferring states use this; the others set their own text.
  const auto notice = [&]() -> std::optional<std::string> {
    if (retry_pending) return retry_notice_text(*retry, entry.job()->clock().now());
    return entry.detail();
  };
  switch (snap->status) {
    case JobStatus::Starting:
      out.status = retry_pending ? DownloadStatus::retrying : DownloadStatus::connecting;
      out.detail = notice();
      break;
    case JobStatus::Transferring:
      // No connection open, and bytes fetched or a retry ahead: the job waits between retries.
      out.status = snap->active_connections == 0 && (snap->downloaded > 0 || retry_pending) ? DownloadStatus::retrying
                                                                                            : DownloadStatus::downloading;
      out.detail = notice();
      break;
    case JobStatus::Finishing:
      out.status = DownloadStatus::processing;
      out.detail = std::string(kFinishingDetail);
      break;
    case JobStatus::Remuxing:
      out.status = DownloadStatus::processing;
      out.detail = std::string(kRemuxingDetail);
      break;
    case JobStatus::Paused:
    case JobStatus::Completed:
    case JobStatus::Failed:
    case JobStatus::Cancelled:
      // Ended; the running-jobs entry goes with the job's end report.
      out.status = DownloadStatus::downloading;
      out.detail = entry.detail();
      break;
  }
  out.downloaded = snap->downloaded;
  // Before the transfer the job has not read its saved state yet and counts nothing: a resumed
  // item keeps the bytes it has rather than dropping to 0 and climbing back.
  if (snap->status == JobStatus::Starting && out.downloaded < item.downloaded) out.downloaded = item.downloaded;
  // The job's own total wins once it is known; until then the stored size keeps the display from
  // losing it.
  out.size = snap->total ? snap->total : item.size;
  out.speed = snap->speed;
  out.eta_secs = whole_seconds(snap->eta);
  out.connections = snap->active_connections;
  return out;
}

JobProgress video_progress(const VideoJobControl& control, const store::DownloadItem& item) {
  const std::vector<std::shared_ptr<engine::core::JobHandle>> streams = control.engine_jobs();
  const VideoProgress progress = control.progress();
  JobProgress out;
  out.id = item.id;
  out.status = progress.status;
  out.detail = progress.stage;
  if (streams.empty()) {
    // The video tool downloads by itself.
    out.downloaded = progress.downloaded;
    out.speed = progress.speed;
    out.eta_secs = progress.eta_secs;
    // A fraction and a size are alternatives here: when the tool reports a fraction, the size is
    // left unset, and the stored one is not filled in either.
    if (progress.fraction) {
      out.fraction = progress.fraction;
    } else {
      out.size = progress.total ? progress.total : item.size;
    }
    return out;
  }
  std::uint64_t total = 0;
  // One stream without a total makes the sum too small to be the video's size, so a single gap
  // discards the sum and the stored size is used.
  bool every_total = true;
  for (const auto& stream : streams) {
    auto snap = stream->snapshot();
    // The missing stream's bytes are unknown, but the others are still added up, so the downloaded
    // count and speed go on showing.
    if (!snap) {
      every_total = false;
      continue;
    }
    out.downloaded += snap->downloaded;
    out.speed += snap->speed;
    out.connections += snap->active_connections;
    if (snap->total) {
      total += *snap->total;
    } else {
      every_total = false;
    }
  }
  if (every_total) {
    out.size = total;
    // With a total of 1000, 400 downloaded and a speed of 200, this gives 3 s. The comparison
    // stops the unsigned subtraction from wrapping when more than the total was counted, and at
    // speed 0 no time is given, which also avoids dividing by zero.
    if (out.speed > 0) out.eta_secs = (total > out.downloaded ? total - out.downloaded : 0) / out.speed;
  } else {
    out.size = item.size;
  }
  return out;
}

JobProgress torrent_progress(const TorrentJobControl& control, const store::DownloadItem& item) {
  JobProgress out;
  out.id = item.id;
  const std::optional<TorrentStatus> status = control.status();
  // No status yet means the metadata is still being fetched, so the item's stored bytes and size
  // stand in.
  if (!status) {
    out.status = DownloadStatus::connecting;
    out.detail = std::string(kFetchingMetadataDetail);
    out.downloaded = item.downloaded;
    out.size = item.size;
    return out;
  }
  if (status->state == TorrentState::Checking) {
    out.status = DownloadStatus::connecting;
    out.detail = std::string(kCheckingDataDetail);
  } else {
    out.status = DownloadStatus::downloading;
    out.detail = fmt::format("{} peers", status->peers);
  }
  out.downloaded = status->downloaded;
  // A total of 0 counts as unknown, so the stored size is kept rather than showing a size of 0.
  out.size = status->total > 0 ? std::optional<std::uint64_t>(status->total) : item.size;
  out.speed = status->download_speed;
  out.eta_secs = status->eta_secs;
  out.connections = status->peers;
  return out;
}

}  // namespace

JobProgress job_progress(const RunningJob& job, const store::DownloadItem& item) {
  if (const auto* e = std::get_if<running_job::Engine>(&job.kind)) return engine_progress(*e->entry, item);
  if (const auto* v = std::get_if<running_job::Video>(&job.kind)) return video_progress(*v->control, item);
  // Taken for whatever is neither engine nor video. std::get throws if the variant holds anything
  // but Task, so a new kind needs its own branch above this line.
  return torrent_progress(*std::get<running_job::Task>(job.kind).control, item);
}

}  // namespace nuvex::core::manager::jobs
