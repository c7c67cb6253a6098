/*
 * Turns the storage engine's move result into plain success or an error carrying both a code and a
 * readable message. The engine does the file work; callers here see an occupied target as an
 * ordinary failure.
 */
#include "nuvex-core/manager/placement/move_file.hpp"

#include <fmt/format.h>

#include "nuvex-engine/storage/move_or_copy.hpp"

namespace nuvex::core::manager::placement {

std::expected<void, MoveFileError> move_file(const std::filesystem::path& source, const std::filesystem::path& target) {
  using engine::storage::MoveOutcome;
  using engine::storage::MoveStep;
  auto moved = engine::storage::move_or_copy_no_replace(source, target);
  if (moved && *moved == MoveOutcome::moved) return {};
  // The engine reports an occupied target as an outcome, not an error, so the file_exists code is
  // made here.
  if (moved) {
    return std::unexpected(MoveFileError{std::make_error_code(std::errc::file_exists),
                                         fmt::format("{} already exists", target.string())});
  }
  const auto& failure = moved.error();
  auto message = failure.step == MoveStep::copy
                     ? fmt::format("copy {} to {}: {}", source.string(), target.string(), failure.error.message())
                     : fmt::format("remove {}: {}", source.string(), failure.error.message());
  return std::unexpected(MoveFileError{failure.error, std::move(message)});
}

}  // namespace nuvex::core::manager::placement
