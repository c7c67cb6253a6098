#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <system_error>

#include "nuvex-engine/records/engine_error.hpp"

namespace nuvex::engine::storage {

// Bytes available to the current user on the file system that holds `folder`.
std::expected<std::uint64_t, std::error_code> available_space(const std::filesystem::path& folder);

// Fails with NoSpace {needed, available} when `folder`'s file system has fewer than `needed` bytes
// available. A `needed` of 0 is not checked; a failed query lets the caller go on.
std::expected<void, records::EngineError> check_free_space(const std::filesystem::path& folder,
                                                           std::uint64_t needed);

}  // namespace nuvex::engine::storage
