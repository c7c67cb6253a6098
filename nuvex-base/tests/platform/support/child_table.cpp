/*
 * Reads process states from /proc, so tests can see whether a child is running, a zombie or gone.
 * Both queries go through one parser of the stat line.
 */
#include "support/child_table.hpp"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace nuvex::platform::test {
namespace {

// The state and the parent of a process from its stat line (after the command's closing paren).
bool read_stat(const std::filesystem::path& stat, char& state, pid_t& parent) {
  std::ifstream in(stat);
  std::string line;
  if (!std::getline(in, line)) return false;
  // The command name may itself contain spaces and parentheses, as in "7 (a) b) S 1", so only the
  // last ")" reliably ends it.
  const auto paren = line.rfind(')');
  if (paren == std::string::npos) return false;
  std::istringstream fields(line.substr(paren + 1));
  return static_cast<bool>(fields >> state >> parent);
}

}  // namespace

std::optional<char> process_state(pid_t pid) {
  char state = 0;
  pid_t parent = 0;
  if (!read_stat("/proc/" + std::to_string(pid) + "/stat", state, parent)) return std::nullopt;
  return state;
}

int zombie_children() {
  int count = 0;
  // With the error code, a /proc that cannot be opened yields an empty walk and a count of 0
  // instead of an exception.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const auto name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    char state = 0;
    pid_t parent = 0;
    // A process can end between the listing and this read; read_stat then fails and the entry is
    // skipped.
    if (read_stat(entry.path() / "stat", state, parent) && parent == ::getpid() && state == 'Z') ++count;
  }
  return count;
}

}  // namespace nuvex::platform::test
