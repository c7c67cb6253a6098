#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "nuvex-core/store/download_item.hpp"

// Renaming or moving an item that has a stored resume state. The engine resumes into the state's
// final path and takes a part file as the download's own only when it is that path followed by
// the part suffix; so a new name or folder is written into the state, and the own part file goes
// with it, or the next start would bring the old name back.
namespace nuvex::core::manager::jobs {

struct PartFileMove {
  std::filesystem::path from;
  std::filesystem::path to;
  bool operator==(const PartFileMove&) const = default;
};

// The move of the item's own part file (the state's final path + `part_suffix`) for its file to
// become `final_path`; none when the stored state does not read, has no part file of its own (a
// stream's work folder, a part path elsewhere) or the part path stays the same.
std::optional<PartFileMove> part_file_move(const store::DownloadItem& item, const std::filesystem::path& final_path,
                                           std::string_view part_suffix);

// Points the stored state at `final_path`: its final path, and its part path when it was the own
// part file (then `final_path` + `part_suffix`). A state that does not read, or cannot be written
// back, stays as it was.
void set_stored_final_path(store::DownloadItem& item, const std::filesystem::path& final_path,
                           std::string_view part_suffix);

}  // namespace nuvex::core::manager::jobs
