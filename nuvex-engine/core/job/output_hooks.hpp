#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "nuvex-engine/records/resume_state.hpp"

namespace nuvex::engine::core {

// What the caller records of a download's files, told on the job's own thread before the file
// work they announce, with no engine lock held: a record the hook writes is on disk before the
// file it names exists or moves, so a process killed at any moment leaves no file its caller
// does not know. Either hook may be empty.
struct OutputHooks {
  // Before the part file is created: the state that names it and its final path, with nothing
  // written yet (not resumable, no segments). Kept as the download's resume state it makes a
  // later start reuse that part file (starting over in it) under the same final name.
  std::function<void(const records::ResumeState& state)> part_file;
  // Before the complete part file is checked and moved into place: its final path and length.
  std::function<void(const std::filesystem::path& final_path, std::uint64_t length)> finishing;
};

}  // namespace nuvex::engine::core
