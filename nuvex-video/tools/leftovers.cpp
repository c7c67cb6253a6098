/*
 * Clears the tools folder in two passes: first entries recognised by name alone, then yt-dlp
 * builds that the install record does not name. Each pass takes its own listing, and removal
 * errors are dropped.
 */
#include "nuvex-video/tools/leftovers.hpp"

#include <string>
#include <system_error>
#include <vector>

#include "nuvex-base/text/utf8.hpp"
#include "nuvex-video/tools/install_record.hpp"
#include "nuvex-video/tools/tools_folder.hpp"

namespace nuvex::video::tools {
namespace {

namespace fs = std::filesystem;

std::string name_text(const fs::path& path) { return text::to_valid_utf8(path.filename().native()); }

bool is_leftover(const std::string& name) {
  if (name.find(".old-") != std::string::npos) return true;
  // ".part" alone qualifies with its five characters; "x.part" does not, as it lacks the leading
  // dot.
  return name.size() >= 5 && name.starts_with('.') && name.ends_with(".part");
}

// The entries of the folder, or none when it cannot be listed; unreadable entries skipped.
std::optional<std::vector<fs::path>> list_folder(const fs::path& folder) {
  // The paths are collected before anything is removed, so deletions cannot disturb a running
  // directory iteration. An error midway keeps the entries found so far.
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return std::nullopt;
  std::vector<fs::path> entries;
  for (const fs::directory_iterator end; it != end; it.increment(error)) {
    if (error) break;
    entries.push_back(it->path());
  }
  return entries;
}

// Does not follow links, so a link to a folder counts as no folder and its target's contents stay
// untouched.
bool is_real_folder(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() == fs::file_type::directory;
}

void remove_entry(const fs::path& path) {
  std::error_code ignored;
  if (is_real_folder(path)) {
    fs::remove_all(path, ignored);
  } else {
    fs::remove(path, ignored);
  }
}

}  // namespace

void prune_old_ytdlp_installs(const fs::path& tools_folder) {
  const std::optional<YtDlpInstall> record = read_ytdlp_install(tools_folder);
  if (!record) return;
  std::error_code error;
  // The recorded program must exist before anything is deleted; otherwise a stale record could
  // cost the user the last working copy. A link in its place does not count.
  if (fs::symlink_status(tools_folder / record->dir / record->exe, error).type() != fs::file_type::regular) return;
  fs::remove(managed_tool_path(tools_folder, ToolKind::yt_dlp), error);
  const auto entries = list_folder(tools_folder);
  if (!entries) return;
  for (const fs::path& entry : *entries) {
    const std::string name = name_text(entry);
    // With `dir` "yt-dlp-b", the folder "yt-dlp-a" goes and "yt-dlp-b" stays; "yt-dlp.json" lacks
    // the second dash and never matches.
    if (name.size() < 7 || !name.starts_with("yt-dlp-") || name == record->dir) continue;
    if (!is_real_folder(entry)) continue;
    std::error_code ignored;
    fs::remove_all(entry, ignored);
  }
}

void cleanup_tool_leftovers(const fs::path& tools_folder) {
  const auto entries = list_folder(tools_folder);
  if (!entries) return;
  for (const fs::path& entry : *entries) {
    if (is_leftover(name_text(entry))) remove_entry(entry);
  }
  prune_old_ytdlp_installs(tools_folder);
}

}  // namespace nuvex::video::tools
