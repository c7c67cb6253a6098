/*
 * Builds the Io error for a failed move; its text names the source path and the system's reason,
 * not the target.
 */
#include "nuvex-engine/storage/detail/engine_errors.hpp"

#include <fmt/format.h>

namespace nuvex::engine::storage::detail {

records::EngineError move_failed(std::string_view verb, const std::filesystem::path& source,
                                 const std::error_code& error) {
  return records::EngineError::io(fmt::format("cannot {} {}: {}", verb, source.string(), error.message()));
}

}  // namespace nuvex::engine::storage::detail
