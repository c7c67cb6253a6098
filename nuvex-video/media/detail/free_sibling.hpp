#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <system_error>

namespace nuvex::video::media::detail {

// free_sibling_path with a hook called with each name just before the move to it is tried (tests
// make a file there, as another program might).
std::expected<std::filesystem::path, std::error_code> free_sibling_path_with(
    const std::filesystem::path& source, const std::filesystem::path& wanted,
    const std::function<void(const std::filesystem::path&)>& before_move);

}  // namespace nuvex::video::media::detail
