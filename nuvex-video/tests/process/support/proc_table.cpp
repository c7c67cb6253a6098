/*
 * Answers questions about live processes from the stat files under /proc, for tests that must see
 * whether a kill worked. Both functions go through read_stat and treat a zombie as ended; each
 * call is a snapshot that may be outdated at once.
 */
#include "support/proc_table.hpp"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace nuvex::video::process::test {
namespace {

struct Stat {
  char state = 0;
  pid_t parent = 0;
  pid_t group = 0;
};

// The fields after the command's closing paren of a stat line.
std::optional<Stat> read_stat(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  // The command may itself contain spaces and parens, so the last one counts: "12 (a) b) S 1 12"
  // leaves "S 1 12", read as state S, parent 1, group 12.
  const auto paren = line.rfind(')');
  if (paren == std::string::npos) return std::nullopt;
  std::istringstream fields(line.substr(paren + 1));
  Stat stat;
  if (!(fields >> stat.state >> stat.parent >> stat.group)) return std::nullopt;
  return stat;
}

}  // namespace

bool ended(pid_t pid) {
  const auto stat = read_stat("/proc/" + std::to_string(pid) + "/stat");
  return !stat || stat->state == 'Z';
}

std::vector<pid_t> live_members_of_group(pid_t group) {
  std::vector<pid_t> members;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const auto name = entry.path().filename().string();
    // Only names made of digits are processes; this also keeps stol from throwing on entries such
    // as "self".
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    // A process may end between the listing and this read; it is then left out.
    const auto stat = read_stat(entry.path() / "stat");
    if (stat && stat->group == group && stat->state != 'Z') members.push_back(static_cast<pid_t>(std::stol(name)));
  }
  return members;
}

}  // namespace nuvex::video::process::test
