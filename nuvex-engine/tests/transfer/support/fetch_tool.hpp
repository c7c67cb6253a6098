#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "nuvex-engine/records/resume_state.hpp"
#include "testing/launchers/child_process.hpp"

// vandu-fetch run as a user runs it, for the slow transfer tests: its command line, its state
// file and the watch on its checkpoints.
namespace nuvex::engine::transfer::test {

// The built program.
std::filesystem::path fetch_tool();

// The program's command line: quiet, no proxy, into `dir`, `more`, then the address (none when
// empty: a resumed run takes it from its state file).
std::vector<std::string> tool_args(const std::string& url, const std::filesystem::path& dir,
                                   std::vector<std::string> more);

// Runs the program to its end (three minutes at most).
testing::launchers::CommandResult fetch(const std::string& url, const std::filesystem::path& dir,
                                        std::vector<std::string> more);

std::optional<records::ResumeState> read_state(const std::filesystem::path& path);
void write_state(const std::filesystem::path& path, const records::ResumeState& state);

// The bytes a state confirms.
std::uint64_t confirmed(const records::ResumeState& state);

// Signals each time the tool puts a new checkpoint into place (it writes a sibling and renames it
// over the state file), so a test acts on progress rather than on elapsed time.
class StateWatch {
 public:
  explicit StateWatch(const std::filesystem::path& state);
  ~StateWatch();
  StateWatch(const StateWatch&) = delete;
  StateWatch& operator=(const StateWatch&) = delete;

  // Waits up to `bound` for the next checkpoint; false when none came.
  bool next(std::chrono::milliseconds bound);

 private:
  std::string name_;
  int fd_ = -1;
  bool seen_ = false;
};

}  // namespace nuvex::engine::transfer::test
