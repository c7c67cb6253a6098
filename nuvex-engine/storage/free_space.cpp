/*
 * Asks the file system behind a folder for its available bytes and compares them with what is
 * needed; when the query itself fails, this is logged and the check counts as passed.
 */
#include "nuvex-engine/storage/free_space.hpp"

#include "nuvex-base/log/logger.hpp"
#include "nuvex-engine/storage/detail/posix_fs.hpp"

namespace nuvex::engine::storage {

std::expected<std::uint64_t, std::error_code> available_space(const std::filesystem::path& folder) {
  return detail::available_bytes(folder);
}

std::expected<void, records::EngineError> check_free_space(const std::filesystem::path& folder,
                                                           std::uint64_t needed) {
  if (needed == 0) {
    return {};
  }
  auto available = available_space(folder);
  if (!available) {
    log::warn("nuvex_engine::storage::free_space", "free space unknown, not checked",
               {{"folder", folder.string()}, {"error", available.error().message()}});
    return {};
  }
  // An exact fit passes: with 100 bytes available, a need of 100 succeeds and 101 gives NoSpace.
  if (*available < needed) {
    return std::unexpected(records::EngineError::no_space(needed, *available));
  }
  return {};
}

}  // namespace nuvex::engine::storage
