#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "nuvex-engine/records/resume_state.hpp"

// The check of a saved state before a segmented transfer starts: resume from it, or start over
// (announcing why, removing its part file and keeping its final path).
namespace nuvex::engine::transfer {

inline constexpr std::string_view kCannotResumeNotice = "the download cannot be resumed; starting over";

struct SavedStateVerdict {
  // The state to resume from; none to start fresh.
  std::optional<records::ResumeState> resume;
  // The final path of a rejected state: the fresh download keeps it.
  std::optional<std::filesystem::path> set_aside_final_path;
  // The notice to send when the state was rejected.
  std::optional<std::string> notice;
};

// Decides about `saved`, which must be of the kind `expected` (http for HTTP, ftp for FTP). A rejected state's part file is removed
// only when it is this download's own part file: the state's final path followed by
// `part_suffix`, in the same folder as the final path; any other path a stored or edited state
// names is left alone (and logged). Failed removals are ignored.
SavedStateVerdict check_saved_state(std::optional<records::ResumeState> saved, std::string_view part_suffix,
                                    records::ResumeKind expected = records::ResumeKind::Http);

// Whether `part_path` is `final_path` plus `part_suffix` (compared after normalising both).
bool is_own_part_file(const std::filesystem::path& part_path, const std::filesystem::path& final_path,
                      std::string_view part_suffix);

}  // namespace nuvex::engine::transfer
