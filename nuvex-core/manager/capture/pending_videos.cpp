#include "nuvex-base/platform/random_id.hpp"
#include "nuvex-core/manager/capture/pending_additions.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"

namespace nuvex::core::manager::core {

namespace capture_rules = nuvex::core::capture;

capture_rules::PendingVideo Core::open_video_url(std::string page_url, std::optional<std::string> title,
                                                 std::vector<capture_rules::SniffedStream> streams,
                                                 std::optional<std::string> preselected,
                                                 std::optional<capture_rules::BrowserContext> context) {
  capture_rules::PendingVideo video{.id = platform::new_uuid(),
                                    .page_url = std::move(page_url),
                                    .title = std::move(title),
                                    .streams = std::move(streams),
                                    .preselected = std::move(preselected),
                                    .context = std::move(context)};
  m_->pending_->put_video(video);
  emit(event::VideoRequested{video});
  return video;
}

std::optional<capture_rules::PendingVideo> Core::get_video(std::string_view id) const {
  return m_->pending_->video(id);
}

void Core::cancel_video(std::string_view id) { m_->pending_->drop_video(id); }

}  // namespace nuvex::core::manager::core
