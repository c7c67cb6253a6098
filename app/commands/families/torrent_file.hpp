#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/commands/command.hpp"

namespace nuvex::app::commands {

// The bytes of a .torrent file (read on the calling thread: run it on the blocking pool). Only a
// regular file of at most 16 MiB, the limit of a fetched .torrent file, is read: anything else
// ("not a torrent file: not a regular file", "not a torrent file: larger than 16 MiB") could fill
// the memory or never end. A missing file or a folder gives the system's message.
Handled<std::vector<std::uint8_t>> read_torrent_file_bytes(const std::string& path);

}  // namespace nuvex::app::commands
