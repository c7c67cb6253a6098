#include <algorithm>
#include <cmath>

#include "nuvex-core/capture/title_names.hpp"
#include "nuvex-core/manager/capture/capture_flow.hpp"
#include "nuvex-core/manager/capture/playlist_downloads.hpp"
#include "nuvex-core/manager/capture/video_decision.hpp"
#include "nuvex-core/manager/capture/video_new_download.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/jobs/video_options.hpp"

// The video window's answer: one video download, or one per chosen playlist entry, added through
// Core::add_items. The pending request, the settings and the queue list are read in short steps;
// nothing is held while the queue is saved or the items are added.
namespace nuvex::core::manager::capture {

namespace {

using DownloadItems = std::expected<std::vector<store::DownloadItem>, std::string>;

// Makes the one-at-a-time queue as it is made on first use (last, one download at a time, no
// limit, an empty schedule), or sets an existing one back to one download at a time.
void ready_one_at_a_time_queue(core::Core& core) {
  const std::vector<store::Queue> queues = core.queues();
  auto it = std::find_if(queues.begin(), queues.end(), [](const store::Queue& q) { return q.id == kOneAtATimeQueueId; });
  if (it != queues.end()) {
    if (it->max_concurrent == 1) return;
    store::Queue queue = *it;
    queue.max_concurrent = 1;
    (void)core.upsert_queue(std::move(queue));
    return;
  }
  store::Queue queue;
  queue.id = std::string(kOneAtATimeQueueId);
  queue.name = std::string(kOneAtATimeQueueName);
  queue.max_concurrent = 1;
  queue.speed_limit = 0;
  queue.position = static_cast<std::int64_t>(queues.size());
  (void)core.upsert_queue(std::move(queue));
}

// The section to download of a video of that length: the start not below 0, the end not past a
// known duration; none when that covers the whole video or is shorter than a second.
std::optional<video::records::Section> fitted_section(const video::records::Section& section,
                                                      std::optional<double> duration) {
  if (!std::isfinite(section.start) || !std::isfinite(section.end)) return std::nullopt;
  const double start = section.start > 0 ? section.start : 0;
  double end = section.end;
  if (duration && std::isfinite(*duration) && *duration > 0) {
    end = std::min(end, *duration);
    if (start < 1 && end > *duration - 1) return std::nullopt;
  }
  if (!(end - start >= 1)) return std::nullopt;
  return video::records::Section{start, end};
}

}  // namespace

DownloadItems CaptureFlow::confirm_video(const VideoDecision& answer) {
  VideoDecision decision = answer;
  std::optional<nuvex::core::capture::PendingVideo> pending;
  if (!decision.capture_id.empty()) pending = pending_.take_video(decision.capture_id);
  if (pending && decision.context.is_null() && pending->context) {
    decision.context = browser_context_value(*pending->context, pending->page_url);
  }
  const settings::Settings settings = core_.settings();

  if (!decision.entries.empty()) {
    std::vector<VideoEntry> entries;
    entries.reserve(decision.entries.size());
    for (const VideoEntryIn& entry : decision.entries) entries.push_back(entry.into_entry());
    std::vector<NewDownload> downloads = playlist_entry_downloads(
        settings, entries, PlaylistChoices{decision.title, decision.choice, decision.options, decision.context, decision.save_dir});
    const bool now = std::holds_alternative<start_mode::Now>(decision.mode);
    const bool later = std::holds_alternative<start_mode::Later>(decision.mode);
    if (decision.one_at_a_time && (now || later)) {
      ready_one_at_a_time_queue(core_);
      DownloadItems added = core_.add_items(std::move(downloads), start_mode::Queue{std::string(kOneAtATimeQueueId)});
      // "queue has nothing to download" and the like change nothing: the items stay queued.
      if (added && now) core_.start_queue(kOneAtATimeQueueId);
      return added;
    }
    return core_.add_items(std::move(downloads), decision.mode);
  }

  NewDownload download = video_new_download(
      settings, VideoDownloadParts{decision.page_url, decision.choice, decision.options, decision.context, decision.title,
                                   decision.thumbnail, decision.duration, std::nullopt});
  if (decision.section) {
    if (auto section = fitted_section(*decision.section, decision.duration)) download.apply_section(*section);
  }
  if (decision.file_name) {
    const std::string format = jobs::output_format_for_choice(decision.choice, decision.options, settings);
    // The typed name wins over the section label; the section stays in the request and media.
    if (auto typed = nuvex::core::capture::video_file_name_from_title(*decision.file_name, format)) download.file_name = *typed;
  }
  if (decision.save_dir) download.save_dir = decision.save_dir;
  std::vector<NewDownload> downloads;
  downloads.push_back(std::move(download));
  return core_.add_items(std::move(downloads), decision.mode);
}

}  // namespace nuvex::core::manager::capture
