/*
 * Gives finished files their final names; part files and stream outputs share one routine and
 * differ only in the verb of the error text. Overwrite uses a replacing rename, while the other
 * policies use one that refuses a taken name, so the move itself decides who gets a name and no
 * earlier check is relied on. The planned path comes from looking at the same candidates without
 * moving anything, so it is a forecast that another process can overtake.
 */
#include "nuvex-engine/storage/move.hpp"

#include <string_view>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-engine/naming/unique_file_name.hpp"
#include "nuvex-engine/storage/detail/engine_errors.hpp"
#include "nuvex-engine/storage/detail/posix_fs.hpp"

namespace nuvex::engine::storage {
namespace {

constexpr std::string_view move_log = "nuvex_engine::storage::move";

// A failed flush is only logged: the rename has already happened, and an error would tell the
// caller that the file is still at its source.
void sync_folder_logged(const std::filesystem::path& folder) {
  if (auto synced = detail::sync_folder(folder); !synced) {
    log::warn(move_log, "cannot flush folder after move",
              {{"folder", folder.string()}, {"error", synced.error().message()}});
  }
}

std::expected<std::filesystem::path, records::EngineError> place(
    std::string_view verb, const std::filesystem::path& source,
    const std::filesystem::path& final_path, records::ConflictPolicy policy) {
  using records::ConflictPolicy;
  using records::EngineError;
  if (policy == ConflictPolicy::Overwrite) {
    if (auto moved = detail::rename_replace(source, final_path); !moved) {
      return std::unexpected(detail::move_failed(verb, source, moved.error()));
    }
    return final_path;
  }
  // Fail runs the loop once, with the final name alone; rename goes on through the numbered
  // candidates.
  const std::uint32_t last = policy == ConflictPolicy::Rename ? naming::kNumberingBound : 0;
  // Each candidate is numbered from the requested name, not from the candidate before it.
  const std::string file_name = final_path.filename().string();
  for (std::uint32_t n = 0; n <= last; ++n) {
    const std::filesystem::path target =
        n == 0 ? final_path : final_path.parent_path() / naming::numbered_candidate(file_name, n);
    auto moved = move_no_replace(source, target);
    // A taken name leads to the next candidate, but a real error stops here.
    if (!moved) {
      return std::unexpected(detail::move_failed(verb, source, moved.error()));
    }
    if (*moved == MoveOutcome::moved) {
      return target;
    }
  }
  return std::unexpected(EngineError::file_exists(final_path));
}

}  // namespace

std::expected<MoveOutcome, std::error_code> move_no_replace(const std::filesystem::path& source,
                                                            const std::filesystem::path& target) {
  auto outcome = detail::rename_no_replace(source, target);
  if (outcome && *outcome == MoveOutcome::moved) {
    const auto target_folder = target.parent_path();
    const auto source_folder = source.parent_path();
    sync_folder_logged(target_folder);
    // Within one folder a single flush covers both the new and the removed entry.
    if (source_folder != target_folder) {
      sync_folder_logged(source_folder);
    }
  }
  return outcome;
}

// Has to try candidates in the same order as place(), or the recorded path would differ from the
// one the move takes.
std::filesystem::path planned_final_path(const std::filesystem::path& final_path, records::ConflictPolicy policy) {
  if (policy != records::ConflictPolicy::Rename) return final_path;
  const std::string file_name = final_path.filename().string();
  for (std::uint32_t n = 0; n <= naming::kNumberingBound; ++n) {
    std::filesystem::path target =
        n == 0 ? final_path : final_path.parent_path() / naming::numbered_candidate(file_name, n);
    if (!naming::entry_exists(target)) return target;
  }
  // With every candidate taken, the requested path is returned although it exists; the move itself
  // then reports FileExists.
  return final_path;
}

std::expected<std::filesystem::path, records::EngineError> move_into_place(
    const std::filesystem::path& part_path, const std::filesystem::path& final_path,
    records::ConflictPolicy policy) {
  return place("rename", part_path, final_path, policy);
}

std::expected<std::filesystem::path, records::EngineError> move_media_output(
    const std::filesystem::path& output, const std::filesystem::path& final_path,
    records::ConflictPolicy policy) {
  return place("move", output, final_path, policy);
}

}  // namespace nuvex::engine::storage
