/*
 * Filters the tracker entries of the settings and decides which saved torrents the session keeps.
 */
#include "nuvex-core/manager/core/torrent_settings.hpp"

#include <algorithm>
#include <array>

#include "nuvex-base/text/white_space.hpp"
#include "nuvex-base/url/url.hpp"

namespace nuvex::core::manager::core {

namespace {

constexpr std::array<std::string_view, 5> kTrackerSchemes = {"http", "https", "udp", "ws", "wss"};

bool usable_tracker(std::string_view text) {
  auto url = url::Url::parse(text);
  if (!url || url->hostname().empty()) return false;
  return std::find(kTrackerSchemes.begin(), kTrackerSchemes.end(), url->scheme()) != kTrackerSchemes.end();
}

}  // namespace

std::vector<std::string> settings_tracker_urls(const std::vector<std::string>& entries) {
  std::vector<std::string> kept;
  for (const std::string& entry : entries) {
    const std::string_view trimmed = text::trim(entry);
    if (!usable_tracker(trimmed)) continue;
    // Compared by exact text after trimming: the first of two equal entries stays, and the order
    // is kept.
    if (std::find(kept.begin(), kept.end(), trimmed) != kept.end()) continue;
    kept.emplace_back(trimmed);
  }
  return kept;
}

bool keep_saved_torrent(const TorrentHashes& hashes, std::string_view info_hash) {
  // Unfinished is asked first, so a hash found in both sets is kept. One found in neither is kept
  // only while hash_missing is set, since it may belong to the item without a hash. The lookup is
  // case-sensitive and the sets are in lower case.
  if (hashes.unfinished.contains(info_hash)) return true;
  return hashes.hash_missing && !hashes.completed.contains(info_hash);
}

}  // namespace nuvex::core::manager::core
