#pragma once

#include <expected>
#include <filesystem>

#include "nuvex-engine/records/engine_error.hpp"
#include "nuvex-engine/storage/file.hpp"

namespace nuvex::engine::transfer {

// Opens a saved state's part file for reading and writing, never through a symbolic link; the
// failure names the part file ("cannot open the part file").
std::expected<storage::File, records::EngineError> reopen_part_file(const std::filesystem::path& path);

}  // namespace nuvex::engine::transfer
