#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>

#include "nuvex-engine/records/engine_error.hpp"

namespace nuvex::core::manager::jobs {

// The free bytes of the volume of a folder (or its nearest existing ancestor); none when unknown.
using FreeSpaceQuery = std::function<std::optional<std::uint64_t>(const std::filesystem::path&)>;

// The room a video's separately downloaded streams need to be put together next to `output`:
// 64 MiB plus the size of each listed file that has a path and exists (one that cannot be read
// counts 0), against the free space of the output's folder ("." without one). Refused with
// NotEnoughSpace {needed, free} when the free space is known and smaller; passes when it cannot be
// found. `free_space` empty: placement::free_space_at.
std::expected<void, engine::records::NotEnoughSpace> check_merge_space(
    std::span<const std::optional<std::filesystem::path>> stream_files, const std::filesystem::path& output,
    const FreeSpaceQuery& free_space = {});

// The headroom over the streams' own bytes.
inline constexpr std::uint64_t kMergeHeadroom = 64ull * 1024 * 1024;

}  // namespace nuvex::core::manager::jobs
