#pragma once

#include <optional>
#include <string_view>

#include "nuvex-core/settings/settings.hpp"
#include "nuvex-core/store/download_item.hpp"
#include "nuvex-video/records/video_info.hpp"

// A video item's name made again once the probe tells what the video is: a name that an add path
// rendered from placeholder details (a playlist entry without its title, say) is rendered with
// what is now known, unless the user renamed the file or the download has begun.
namespace nuvex::core::manager::jobs {

// What the refresh asks of the download manager.
class VideoItemNames {
 public:
  virtual ~VideoItemNames() = default;
  // Stores the name (and, with media, the probe's title when `retitle`, its thumbnail and
  // duration where the item has none) and announces the item; false for an unknown id.
  virtual bool apply_video_info(std::string_view id, std::string_view name, bool retitle,
                                const video::records::VideoInfo& video) = 0;
  // The item as it is now; none for an unknown id.
  virtual std::optional<store::DownloadItem> item(std::string_view id) const = 0;
};

// The item to go on with: unchanged unless its media has no title (and the probe has one) or
// video.fileTemplate names more than id, ext, title and fulltitle; and only while nothing is
// downloaded and its file name is "<digits> - " (or nothing) followed by the template rendered
// for the placeholder details (the media's title or "Video", the page's video id, the playlist
// place of the stored request's "playlist", else the media's index), with the media's section
// label kept at the end. The new name renders the template again for the new title (the media's,
// else the probe's): with the placeholder details for a simple template, with the probe's whole
// details and the playlist place for a rich one. Stored through `names` when it or the title
// changes, then the item read back (the input when it has gone). Never fails.
store::DownloadItem refresh_video_item_name(VideoItemNames& names, const store::DownloadItem& item,
                                            const video::records::VideoInfo& video,
                                            const settings::Settings& settings, std::string_view page_url);

}  // namespace nuvex::core::manager::jobs
