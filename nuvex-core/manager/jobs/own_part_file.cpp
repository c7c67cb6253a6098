#include "nuvex-core/manager/jobs/own_part_file.hpp"

#include <filesystem>

#include "nuvex-core/manager/jobs/engine_request.hpp"

namespace nuvex::core::manager::jobs {

namespace {

namespace fs = std::filesystem;

// A folder compared without a trailing separator or dot steps.
fs::path folder_key(const fs::path& folder) { return (folder.lexically_normal() / "x").parent_path(); }

}  // namespace

std::optional<std::string> foreign_part_file(const store::DownloadItem& item,
                                             const engine::records::ResumeState& state,
                                             const std::map<std::string, store::DownloadItem, std::less<>>& items) {
  if (state.kind == engine::records::ResumeKind::Media) return std::nullopt;
  const fs::path folder = folder_key(item.save_dir);
  if (folder_key(state.final_path.parent_path()) != folder) return "the saved file is outside the item's folder";
  const fs::path part = state.part_path.lexically_normal();
  const std::string name = state.final_path.filename().string();
  for (const auto& [id, other] : items) {
    // A row names its part file under its own file name (recorded with it), so only those rows are read.
    if (id == item.id || !other.resume || other.status == store::DownloadStatus::completed) continue;
    if (other.file_name != name || folder_key(other.save_dir) != folder) continue;
    auto theirs = stored_resume_state(other);
    if (theirs && theirs->part_path.lexically_normal() == part) return "the saved part file is also named by item " + id;
  }
  return std::nullopt;
}

}  // namespace nuvex::core::manager::jobs
