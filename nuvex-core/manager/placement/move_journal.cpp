/*
 * Keeps a small on-disk journal so that a file move cut short can be settled later. An entry must
 * be written before the file moves and cleared after the item's row names the new place; otherwise
 * a crash in between leaves nothing to tell where the file went. At a start, the left entries are
 * read back and each can be settled by looking at which end holds a file. Settling does not clear
 * the entry, so that remains a separate step.
 */
#include "nuvex-core/manager/placement/move_journal.hpp"

#include <fmt/format.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <system_error>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/platform/atomic_file.hpp"

namespace nuvex::core::manager::placement {

namespace {

namespace fs = std::filesystem;
constexpr std::string_view kJournalLogTarget = "nuvex_core::manager";
constexpr std::string_view kMoveTemporaryPrefix = ".vandu-move-";

// The name comes from the id alone, so an item has at most one entry.
fs::path journal_entry_path(const fs::path& data_dir, const std::string& id) { return data_dir / kMovesFolder / (id + ".json"); }

bool is_regular_entry(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(fs::symlink_status(path, ec));
}

// The copy's temporary files: ".vandu-move-" and six characters, as mkstemp makes them.
void remove_temporaries(const fs::path& folder) {
  std::error_code ec;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The prefix has 12 characters, so a matching name has exactly 18; longer or shorter names are
    // left alone.
    if (name.size() != kMoveTemporaryPrefix.size() + 6 || !name.starts_with(kMoveTemporaryPrefix)) continue;
    // A separate error code, so that one failed removal does not end the loop over the folder.
    std::error_code removed;
    if (fs::remove(it->path(), removed); removed) {
      log::warn(kJournalLogTarget, "left temporary file not removed", {{"path", it->path().string()}, {"error", removed.message()}});
    } else {
      log::info(kJournalLogTarget, "left temporary file removed", {{"path", it->path().string()}});
    }
  }
}

}  // namespace

std::expected<void, std::string> begin_move(const fs::path& data_dir, const PendingMove& move) {
  const fs::path folder = data_dir / kMovesFolder;
  std::error_code ec;
  fs::create_directories(folder, ec);
  // Set on each call, so a folder that already existed with wider permissions is narrowed too.
  if (!ec) fs::permissions(folder, fs::perms::owner_all, ec);
  if (ec) return std::unexpected(fmt::format("create {}: {}", folder.string(), ec.message()));
  auto text = json::write_text(move);
  if (!text) return std::unexpected(fmt::format("record the move of {}: {}", move.from.string(), text.error().message()));
  if (auto written = platform::write_file_atomic(journal_entry_path(data_dir, move.id), *text, S_IRUSR | S_IWUSR); !written) {
    return std::unexpected(written.error().message());
  }
  return {};
}

void end_move(const fs::path& data_dir, const std::string& id) {
  std::error_code ec;
  // Removing an entry that is already gone sets no error, so a repeated call is silent.
  fs::remove(journal_entry_path(data_dir, id), ec);
  if (ec) log::warn(kJournalLogTarget, "finished move not cleared", {{"id", id}, {"error", ec.message()}});
}

std::vector<PendingMove> pending_moves(const fs::path& data_dir) {
  std::vector<PendingMove> out;
  std::error_code ec;
  for (auto it = fs::directory_iterator(data_dir / kMovesFolder, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    if (it->path().extension() != ".json") continue;
    std::ifstream in(it->path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto move = json::read_text<PendingMove>(text);
    if (move && move->version > kMoveJournalVersion) {
      log::warn(kJournalLogTarget, "left move of a newer form kept", {{"path", it->path().string()}});
      continue;
    }
    // Clearing builds the file name from the id: an entry "7.json" holding id "8" would never be
    // cleared by its own id, so it is not returned.
    if (move && move->id + ".json" == it->path().filename().string()) {
      out.push_back(std::move(*move));
      continue;
    }
    log::warn(kJournalLogTarget, "unreadable left move dropped", {{"path", it->path().string()}});
    std::error_code removed;
    fs::remove(it->path(), removed);
  }
  return out;
}

MoveSettled settle_move(const PendingMove& move) {
  remove_temporaries(move.to.parent_path());
  // The target is checked before the source, because after a finished copy both can exist and the
  // target must win.
  if (is_regular_entry(move.to)) {
    if (is_regular_entry(move.from)) {
      std::error_code ec;
      fs::remove(move.from, ec);
      if (ec) log::warn(kJournalLogTarget, "moved file's source not removed", {{"path", move.from.string()}, {"error", ec.message()}});
    }
    return MoveSettled::moved;
  }
  return is_regular_entry(move.from) ? MoveSettled::unmoved : MoveSettled::missing;
}

}  // namespace nuvex::core::manager::placement
