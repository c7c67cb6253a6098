#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "nuvex-engine/records/engine_error.hpp"

namespace nuvex::engine::storage::detail {

// Io "cannot {verb} {path}: {error}".
records::EngineError move_failed(std::string_view verb, const std::filesystem::path& source,
                                 const std::error_code& error);

}  // namespace nuvex::engine::storage::detail
