#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-engine/naming/sanitize.hpp"
#include "nuvex-video/records/video_info.hpp"

namespace nuvex::core::manager::core {

// The video tool's output name, kept as one safe component.
bool detail::CoreMembers::apply_video_info(std::string_view id, std::string_view name, bool replace_title,
                                           const video::records::VideoInfo& video) {
  std::string safe = engine::naming::sanitize_file_name(name);
  return save_item(id, [&](store::DownloadItem& item) {
           item.file_name = std::move(safe);
           if (!item.media) return;
           if (replace_title) item.media->title = video.title;
           if (!item.media->thumbnail) item.media->thumbnail = video.thumbnail;
           if (!item.media->duration) item.media->duration = video.duration;
         })
      .has_value();
}

}  // namespace nuvex::core::manager::core
