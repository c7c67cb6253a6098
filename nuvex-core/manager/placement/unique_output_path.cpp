/*
 * Picks an output path that neither the disk nor the current plan has taken. It reserves nothing:
 * a caller planning several outputs must add each result to the set before asking again.
 */
#include "nuvex-core/manager/placement/unique_output_path.hpp"

#include <cstdint>
#include <string>

#include "nuvex-base/text/utf8.hpp"
#include "nuvex-engine/naming/unique_file_name.hpp"

namespace nuvex::core::manager::placement {

std::optional<std::filesystem::path> unique_output_path(const std::filesystem::path& wanted,
                                                        const PlannedOutputs& planned) {
  auto free = [&](const std::filesystem::path& path) {
    return !engine::naming::entry_exists(path) && !planned.contains(path);
  };
  if (free(wanted)) return wanted;
  const std::string name = text::to_valid_utf8(wanted.filename().native());
  // Numbering starts at 2 because the wanted name counts as the first. With "movie.mp4" on disk
  // and "movie (2).mp4" planned, the result is "movie (3).mp4".
  for (std::uint32_t n = 2; n <= engine::naming::kNumberingBound; ++n) {
    auto candidate = wanted.parent_path() / engine::naming::numbered_candidate(name, n);
    if (free(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace nuvex::core::manager::placement
