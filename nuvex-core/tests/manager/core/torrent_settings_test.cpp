/*
 * Checks two decisions the torrent session depends on, which tracker entries are usable and which
 * saved torrents are kept, on plain values without a Core.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nuvex-core/manager/core/torrent_settings.hpp"

namespace nuvex::core::manager::core {
namespace {

TEST(SettingsTrackerUrls, KeepsTrimmedAddressesWithAHostAndATrackerSchemeOnce) {
  const std::vector<std::string> entries{
      " udp://tracker.example:6969/announce\t", "udp://tracker.example:6969/announce", "tracker.example:6969",
      "ftp://tracker.example/announce",         "https://t.example/announce",          "wss://t.example/ws",
      "udp:///announce",                        "",
      "not an address",                         "WS://T.example/x",                    "http://t.example/a b"};
  EXPECT_EQ(settings_tracker_urls(entries),
            (std::vector<std::string>{"udp://tracker.example:6969/announce", "https://t.example/announce",
                                      "wss://t.example/ws", "WS://T.example/x", "http://t.example/a b"}));
}

TEST(KeepSavedTorrent, KeepsUnfinishedOnesAndTheUnknownOnlyWhileAnUnfinishedItemLacksAHash) {
  TorrentHashes hashes;
  hashes.unfinished = {"b"};
  hashes.completed = {"a"};
  struct Case {
    bool missing;
    std::string hash;
    bool kept;
  };
  // Only "c", which is in neither set, follows the flag: dropped without it, kept with it.
  for (const Case& c : {Case{false, "a", false}, Case{false, "b", true}, Case{false, "c", false},
                        Case{true, "a", false}, Case{true, "b", true}, Case{true, "c", true}}) {
    hashes.hash_missing = c.missing;
    EXPECT_EQ(keep_saved_torrent(hashes, c.hash), c.kept) << c.hash << " missing " << c.missing;
  }
}

}  // namespace
}  // namespace nuvex::core::manager::core
