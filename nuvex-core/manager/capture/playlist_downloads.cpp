/*
 * Builds one video download for each playlist entry from the choices they share, adding the
 * entry's place in the playlist and, if the settings ask for it, a padded number before the name.
 */
#include "nuvex-core/manager/capture/playlist_downloads.hpp"

#include <algorithm>
#include <cstdint>

#include <fmt/format.h>

#include "nuvex-core/manager/capture/video_new_download.hpp"

namespace nuvex::core::manager::capture {

namespace {

// Entries without an index are passed over; none when no entry has one.
std::optional<std::uint32_t> last_index(const std::vector<VideoEntry>& entries) {
  std::optional<std::uint32_t> last;
  for (const VideoEntry& entry : entries) {
    if (entry.index && (!last || *entry.index > *last)) last = entry.index;
  }
  return last;
}

}  // namespace

std::size_t playlist_number_width(const std::vector<VideoEntry>& entries) {
  const auto last = last_index(entries);
  if (!last) return 2;
  // A highest index of 7 has one digit and still gives 2, while 120 gives 3.
  return std::max<std::size_t>(2, fmt::format("{}", *last).size());
}

std::vector<NewDownload> playlist_entry_downloads(const settings::Settings& settings, const std::vector<VideoEntry>& entries,
                                                  const PlaylistChoices& shared) {
  const std::optional<std::uint32_t> last = last_index(entries);
  const std::size_t width = playlist_number_width(entries);
  std::vector<NewDownload> downloads;
  downloads.reserve(entries.size());
  for (const VideoEntry& entry : entries) {
    // `last` is the highest index among the given entries, not the playlist's length: with entries
    // 3 and 8 of a list of 20 it is 8.
    engine::records::PlaylistPlace place{shared.title, entry.index, last};
    NewDownload download = video_new_download(
        settings, VideoDownloadParts{entry.url, shared.choice, shared.options, shared.context, entry.title, std::nullopt,
                                     std::nullopt, std::move(place)});
    if (settings.video.number_playlist_videos && entry.index && download.file_name) {
      // Index 7 at width 2 turns "Intro" into "07 - Intro"; at width 3 it gives "007 - Intro".
      download.file_name = fmt::format("{:0{}} - {}", *entry.index, width, *download.file_name);
    }
    if (shared.save_dir) download.save_dir = shared.save_dir;
    downloads.push_back(std::move(download));
  }
  return downloads;
}

}  // namespace nuvex::core::manager::capture
