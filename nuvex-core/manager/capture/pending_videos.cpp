#include "nuvex-base/platform/random_id.hpp"
#include "nuvex-core/manager/core/core.hpp"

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
  {
    std::lock_guard lock(state_mutex_);
    state_.videos.insert_or_assign(video.id, video);
  }
  emit(event::VideoRequested{video});
  return video;
}

std::optional<capture_rules::PendingVideo> Core::get_video(std::string_view id) const {
  std::lock_guard lock(state_mutex_);
  auto it = state_.videos.find(id);
  if (it == state_.videos.end()) return std::nullopt;
  return it->second;
}

void Core::cancel_video(std::string_view id) {
  std::lock_guard lock(state_mutex_);
  if (auto it = state_.videos.find(id); it != state_.videos.end()) state_.videos.erase(it);
}

}  // namespace nuvex::core::manager::core
