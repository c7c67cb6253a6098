#pragma once

#include "nuvex-torrent/session/torrent_status.hpp"

// What the torrent session reports of one torrent, as the torrent job copies it every 500 ms into
// its control: the session's own record (states 0-4: checking, live, finished, paused, error).
namespace nuvex::core::manager::jobs {

using TorrentStatus = nuvex::torrent::TorrentStatus;
using TorrentState = nuvex::torrent::TorrentState;

}  // namespace nuvex::core::manager::jobs
