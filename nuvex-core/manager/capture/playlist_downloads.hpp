#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-base/json/value.hpp"
#include "nuvex-core/manager/capture/new_download.hpp"
#include "nuvex-core/manager/capture/video_decision.hpp"
#include "nuvex-core/settings/settings.hpp"

namespace nuvex::core::manager::capture {

// The queue a playlist's entries go to when they are to download one after the other.
inline constexpr std::string_view kOneAtATimeQueueId = "one-at-a-time";
inline constexpr std::string_view kOneAtATimeQueueName = "One at a time";

// What every chosen entry of a playlist shares.
struct PlaylistChoices {
  std::optional<std::string> title;  // the playlist's
  json::Value choice;
  json::Value options;
  json::Value context;
  std::optional<std::filesystem::path> save_dir;
};

// The number of digits the playlist numbering pads to: those of the highest index, at least 2.
std::size_t playlist_number_width(const std::vector<VideoEntry>& entries);

// One video download per entry, in order (video_new_download of the entry's address and title,
// placed in the playlist with the highest index as its last), each into the folder when one is
// given. With video.numberPlaylistVideos an entry with an index has its name start with that index,
// zero-padded to playlist_number_width, and " - ".
std::vector<NewDownload> playlist_entry_downloads(const settings::Settings& settings, const std::vector<VideoEntry>& entries,
                                                  const PlaylistChoices& shared);

}  // namespace nuvex::core::manager::capture
