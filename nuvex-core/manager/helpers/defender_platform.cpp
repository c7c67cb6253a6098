#include "nuvex-core/manager/helpers/defender_platform.hpp"

#include <system_error>

namespace nuvex::core::manager::helpers {

std::optional<std::filesystem::path> next_defender_platform_dir(std::optional<std::filesystem::path> best,
                                                                const std::filesystem::directory_entry& entry) {
  auto candidate = entry.path() / kDefenderScannerName;
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::status(candidate, ec)) || ec) return best;
  if (best && candidate.compare(*best) < 0) return best;
  return candidate;
}

std::optional<std::filesystem::path> fold_defender_platform_dirs(const std::filesystem::path& platform_dir) {
  std::optional<std::filesystem::path> best;
  std::error_code ec;
  std::filesystem::directory_iterator it(platform_dir, ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    best = next_defender_platform_dir(std::move(best), *it);
  }
  return best;
}

}  // namespace nuvex::core::manager::helpers
