/*
 * Finds and deletes the log files that share a prefix, matching by name within the prefix's own
 * folder.
 */
#include "nuvex-video/media/shrink/pass_log.hpp"

#include <string>
#include <system_error>
#include <vector>

namespace nuvex::video::media::shrink {

namespace fs = std::filesystem;

void remove_pass_logs(const fs::path& prefix) {
  const fs::path folder = prefix.parent_path();
  const std::string stem = prefix.filename().native();
  // A bare name has no parent folder, so nothing is searched or deleted for it.
  if (folder.empty() || stem.empty()) return;
  std::error_code ec;
  fs::directory_iterator entries(folder, ec);
  if (ec) return;
  // Deleting while iterating would leave it unspecified what the iterator still returns.
  std::vector<fs::path> logs;  // listed first, then deleted
  for (const fs::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().native();
    // The length test also makes the index below valid. For the stem "p1", "p1-0.log" is taken and
    // "p10-0.log" is not.
    if (name.size() <= stem.size() || !name.starts_with(stem)) continue;
    const char next = name[stem.size()];
    if (next == '-' || next == '.') logs.push_back(entry.path());
  }
  for (const fs::path& log : logs) {
    std::error_code ignored;
    fs::remove(log, ignored);
  }
}

}  // namespace nuvex::video::media::shrink
