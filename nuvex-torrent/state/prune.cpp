/*
 * Drops the torrents that a caller's test refuses from the saved session list, then deletes the
 * files kept for them. The work runs in a strict order: read and parse, collect the refused
 * entries, erase them in memory, replace the list on disk, and only then remove files. Each early
 * return comes before any per-torrent file is touched.
 */
#include "nuvex-torrent/state/prune.hpp"

#include <string>
#include <utility>
#include <vector>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/platform/whole_file.hpp"
#include "nuvex-base/platform/atomic_file.hpp"
#include "nuvex-base/text/ascii.hpp"
#include "nuvex-torrent/state/state_files.hpp"

namespace nuvex::torrent {

void save_torrent_session(const std::filesystem::path& folder, const KeepTest& keep) {
  constexpr std::string_view target = "nuvex_torrent";
  auto text = platform::read_whole_file(folder / state::kSessionFile);
  if (!text) return;
  auto document = json::parse(*text);
  if (!document) {
    log::warn(target, "unreadable torrent session state; left as it is");
    return;
  }
  auto* root = document->as_object();
  if (root == nullptr) return;
  auto found = root->find("torrents");
  if (found == root->end() || !found->second.is_object()) return;
  auto& torrents = *found->second.as_object();

  std::vector<std::pair<std::string, std::string>> noted;
  // Refused keys are collected first, because erasing inside the loop could invalidate its
  // iterator. An entry without a textual info_hash stays, as there is no hash to ask about. The
  // key is noted as stored for the erase, the lower-case hash for the file names.
  for (const auto& [key, value] : torrents) {
    const auto* hash = value.find("info_hash");
    if (hash == nullptr || !hash->is_string()) continue;
    auto lower = text::ascii_lower(*hash->as_string());
    if (!keep(lower)) noted.emplace_back(key, std::move(lower));
  }
  // With nothing refused the session file is not rewritten.
  if (noted.empty()) return;
  for (const auto& [key, hash] : noted) torrents.erase(key);

  const auto temp = folder / state::kSessionTemp;
  auto written = platform::write_file_atomic(folder / state::kSessionFile, json::to_text(*document), 0600,
                                             {.temp_path = temp});
  if (!written) {
    log::warn(target, "could not update the torrent session state: " + written.error().message());
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    return;
  }
  // This must follow the successful write: otherwise a failed write would leave a list naming
  // torrents whose files are gone. Removal errors are dropped, so a file that cannot be deleted
  // merely stays behind.
  for (const auto& [key, hash] : noted) {
    std::error_code ignored;
    std::filesystem::remove(state::per_torrent_file(folder, hash, state::kMetainfoExtension), ignored);
    std::filesystem::remove(state::per_torrent_file(folder, hash, state::kResumeExtension), ignored);
  }
  log::info(target, "forgot " + std::to_string(noted.size()) + " finished torrents");
}

}  // namespace nuvex::torrent
