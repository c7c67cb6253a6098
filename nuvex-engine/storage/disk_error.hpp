#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "nuvex-engine/records/engine_error.hpp"

namespace nuvex::engine::storage {

// A failed disk operation as an engine error that names what was being done and to which path:
// a full disk gives NoSpace (as EngineError::from_io), any other failure Io "<action> <path>:
// <reason>" ("cannot create the folder /tmp/a/b: Not a directory").
records::EngineError disk_error(const std::error_code& error, std::uint64_t needed, std::string_view action,
                                const std::filesystem::path& path);

}  // namespace nuvex::engine::storage
