/*
 * Keeps video requests pending while a window decides about them. Opening one gives it a fresh id,
 * stores it and announces it with an event; lookups by id or page address hand out copies and
 * leave it pending, and cancelling removes it.
 */
#include "nuvex-base/platform/random_id.hpp"
#include "nuvex-core/manager/capture/capture_flow.hpp"
#include "nuvex-core/manager/core/core.hpp"

namespace nuvex::core::manager::capture {

namespace capture_rules = nuvex::core::capture;

capture_rules::PendingVideo CaptureFlow::open_video_url(std::string page_url, std::optional<std::string> title,
                                                        std::vector<capture_rules::SniffedStream> streams,
                                                        std::optional<std::string> preselected,
                                                        std::optional<capture_rules::BrowserContext> context) {
  capture_rules::PendingVideo video{.id = platform::new_uuid(),
                                    .page_url = std::move(page_url),
                                    .title = std::move(title),
                                    .streams = std::move(streams),
                                    .preselected = std::move(preselected),
                                    .context = std::move(context)};
  // Stored before the event, so a listener can look the id up at once. The table, the event and
  // the caller each get the whole request.
  pending_.put_video(video);
  core_.emit(core::event::VideoRequested{video});
  return video;
}

std::optional<capture_rules::PendingVideo> CaptureFlow::get_video(std::string_view id) const {
  return pending_.video(id);
}

std::optional<capture_rules::PendingVideo> CaptureFlow::video_for_page(std::string_view page_url) const {
  return pending_.video_for_page(page_url);
}

// An unknown or already answered id does nothing, and no event reports the removal.
void CaptureFlow::cancel_video(std::string_view id) {
  (void)pending_.take_video(id);
}

}  // namespace nuvex::core::manager::capture
