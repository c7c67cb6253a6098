#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

#include "nuvex-base/json/records.hpp"

// Moves of an item's file that a killed process may have left half done. Before a file moves for
// a rename or a new folder, its move is written to "moves/<item id>.json" in the data folder; the
// entry goes once the item's row names the file's new place. A start settles every entry left.
namespace nuvex::core::manager::placement {

// The entries' form; an entry of a newer one is left alone.
inline constexpr std::uint32_t kMoveJournalVersion = 1;

struct PendingMove {
  std::uint32_t version = kMoveJournalVersion;
  std::string id;                // the item's
  std::filesystem::path from;    // the file that moves (the finished file or the part file)
  std::filesystem::path to;      // where it goes
  std::filesystem::path target;  // the item's file path once moved
};

constexpr auto json_record(std::type_identity<PendingMove>) {
  using json::field;
  using M = PendingMove;
  return json::record<M>("PendingMove", field("version", &M::version), field("id", &M::id), field("from", &M::from), field("to", &M::to),
                         field("target", &M::target));
}

inline constexpr std::string_view kMovesFolder = "moves";

// Writes the entry durably (0600 in a 0700 folder); the error text names the file.
std::expected<void, std::string> begin_move(const std::filesystem::path& data_dir, const PendingMove& move);
// Drops the item's entry; a failure is logged.
void end_move(const std::filesystem::path& data_dir, const std::string& id);
// Every entry left, in no particular order; an entry that does not read is logged and dropped, one
// of a newer form logged and kept.
std::vector<PendingMove> pending_moves(const std::filesystem::path& data_dir);

// What a left entry found on disk.
enum class MoveSettled {
  moved,    // the file is whole at `to` (a copy that had not removed its source yet is finished now)
  unmoved,  // the file is still at `from`; a copy's temporary file is removed
  missing,  // neither file is there
};

// Finishes or undoes a move a killed process left, whichever file is whole: a file at `to` only
// ever appears whole (a rename, or a copy flushed and then renamed into place), so one there wins
// and its source, if still there, is removed; else the source stays. The hidden temporary files of
// a copy (".vandu-move-XXXXXX" in `to`'s folder) are removed either way.
MoveSettled settle_move(const PendingMove& move);

}  // namespace nuvex::core::manager::placement
