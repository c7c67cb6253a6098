#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "nuvex-base/json/record.hpp"
#include "nuvex-core/manager/jobs/running_job.hpp"
#include "nuvex-core/store/download_item.hpp"
#include "nuvex-core/store/record_json.hpp"

namespace nuvex::core::manager::jobs {

// The live progress of one running item, as the pages' progress event and the details window get
// it. JSON keys in this order; `fraction` is left out when the job gives none.
struct JobProgress {
  std::string id;
  store::DownloadStatus status = store::DownloadStatus::connecting;
  std::uint64_t downloaded = 0;
  std::optional<std::uint64_t> size;
  std::uint64_t speed = 0;
  std::optional<std::uint64_t> eta_secs;
  std::uint32_t connections = 0;  // open connections (engine), peers (torrent)
  std::optional<std::string> detail;
  std::optional<double> fraction;  // the completed share, when the video tool reports only that
  bool operator==(const JobProgress&) const = default;
};
constexpr auto json_record(std::type_identity<JobProgress>) {
  using json::field;
  using P = JobProgress;
  return json::record<P>("JobProgress", field("id", &P::id), field("status", &P::status),
                         field("downloaded", &P::downloaded), field("size", &P::size), field("speed", &P::speed),
                         field("etaSecs", &P::eta_secs), field("connections", &P::connections),
                         field("detail", &P::detail), field("fraction", &P::fraction).omitted_when_absent());
}

// Stage texts of engine and torrent jobs.
inline constexpr std::string_view kFinishingDetail = "Finishing";
inline constexpr std::string_view kRemuxingDetail = "Remuxing with ffmpeg";
inline constexpr std::string_view kFetchingMetadataDetail = "Fetching metadata";
inline constexpr std::string_view kCheckingDataDetail = "Checking existing data";

// The progress of the running job of `item` (the caller's current copy: its id, and the size
// when the job knows none). Reads snapshots and the controls' records, one lock at a time; never
// waits. An engine job whose snapshot cannot be taken shows the item as it is.
JobProgress job_progress(const RunningJob& job, const store::DownloadItem& item);

}  // namespace nuvex::core::manager::jobs
