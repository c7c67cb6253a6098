#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "nuvex-base/json/records.hpp"
#include "nuvex-core/manager/capture/start_mode.hpp"
#include "nuvex-engine/records/torrent_source.hpp"

namespace nuvex::core::manager::capture {

// One torrent to add: a magnet link, a link to a .torrent file or a .torrent file's bytes, with the
// chosen name (its file or top folder), folder, category, files (absent: all) and start (absent or
// null: now, as the main window sends it for dropped files).
struct TorrentAddition {
  engine::records::TorrentSource source;
  std::string name;
  std::optional<std::uint64_t> size;
  std::optional<std::vector<std::uint64_t>> only_files;
  std::optional<std::filesystem::path> save_dir;
  std::optional<std::string> category;
  std::optional<StartMode> mode;
};

constexpr auto json_record(std::type_identity<TorrentAddition>) {
  using json::field;
  using T = TorrentAddition;
  return json::record<T>("TorrentAddition", field("source", &T::source), field("name", &T::name),
                         field("size", &T::size), field("onlyFiles", &T::only_files), field("saveDir", &T::save_dir),
                         field("category", &T::category), field("mode", &T::mode));
}

}  // namespace nuvex::core::manager::capture
