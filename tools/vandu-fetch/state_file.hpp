#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "nuvex-engine/records/resume_state.hpp"

namespace nuvex::tools::fetch {

// The saved state in `path`; none when the file does not exist.
std::expected<std::optional<engine::records::ResumeState>, std::string> read_state(const std::filesystem::path& path);

// Writes the state as JSON with `platform::write_file_atomic` (0600; an unchanged state is not
// written again), so a killed process leaves the previous state or the new one, never a torn file.
std::expected<void, std::string> write_state(const std::filesystem::path& path,
                                             const engine::records::ResumeState& state);

}  // namespace nuvex::tools::fetch
