#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/records/update_info.hpp"
#include "app/update/update_config.hpp"
#include "app/update/update_feed.hpp"
#include "app/update/update_manifest.hpp"

// What a channel's feed offers: its releases newest first, and the offers the settings page and
// the banner show.
namespace nuvex::app::update {

struct FeedReleases {
  UpdateFeed feed;
  std::vector<UpdateManifest> releases;  // highest version first
};

// The channel's feed resolved, `releases.json` read (any fault there ignored) and `latest.json`
// added unless a release of exactly its version is listed already, sorted highest first (stable).
// Faults of `latest.json`: its read error as it is, "latest.json: <parser text>", or
// kNoPackageText.
std::expected<FeedReleases, std::string> fetch_update_releases(const UpdateConfig& config,
                                                               const FeedReadOptions& options = {});

// What the running program is, for the offers.
struct RunningBuild {
  std::string version;       // "1.0.9"
  bool can_install = false;  // detect_install_kind()
};

records::UpdateInfo update_info_for(const RunningBuild& running, std::string_view channel, const UpdateManifest& manifest);

// The newest release above the running version; none when the channel has no feed or nothing
// is newer.
std::expected<std::optional<records::UpdateInfo>, std::string> check_update(const UpdateConfig& config,
                                                                            const RunningBuild& running,
                                                                            const FeedReadOptions& options = {});

// Every release of the channel's feed, newest first.
std::expected<std::vector<records::UpdateInfo>, std::string> list_updates(const UpdateConfig& config,
                                                                         const RunningBuild& running,
                                                                         const FeedReadOptions& options = {});

}  // namespace nuvex::app::update
