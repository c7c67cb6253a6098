/*
 * Converts a system error and adds the action and path where the result is of kind Io.
 */
#include "nuvex-engine/storage/disk_error.hpp"

#include <fmt/format.h>

namespace nuvex::engine::storage {

records::EngineError disk_error(const std::error_code& error, std::uint64_t needed, std::string_view action,
                                const std::filesystem::path& path) {
  records::EngineError converted = records::EngineError::from_io(error, needed);
  // Any other kind is returned just as from_io built it, without action or path.
  if (const auto* io = converted.get<records::engine_error::Io>()) {
    return records::EngineError::io(fmt::format("{} {}: {}", action, path.string(), io->message));
  }
  return converted;
}

}  // namespace nuvex::engine::storage
