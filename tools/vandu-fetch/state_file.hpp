#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "nuvex-engine/records/resume_state.hpp"

namespace nuvex::tools::fetch {

// What the state file keeps of a paused or killed run: the engine's resume state, and beside it
// (key "connections", which the resume state's reader passes over) the connection count the run
// used, so a resume without -c goes on with as many.
struct SavedRun {
  engine::records::ResumeState state;
  std::optional<std::uint32_t> connections;
};

// The saved run in `path`; none when the file does not exist.
std::expected<std::optional<SavedRun>, std::string> read_state(const std::filesystem::path& path);

// Writes the state as JSON with `platform::write_file_atomic` (0600; an unchanged state is not
// written again), so a killed process leaves the previous state or the new one, never a torn file.
std::expected<void, std::string> write_state(const std::filesystem::path& path,
                                             const engine::records::ResumeState& state,
                                             std::optional<std::uint32_t> connections);

}  // namespace nuvex::tools::fetch
