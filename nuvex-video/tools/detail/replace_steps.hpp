#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <system_error>

namespace nuvex::video::tools::detail {

// replace_path with a hook called once the target is aside, just before the source is moved in
// (tests take the source away there, as a failing disk might).
std::expected<void, std::error_code> replace_path_with(const std::filesystem::path& source,
                                                       const std::filesystem::path& target,
                                                       const std::function<void()>& after_aside);

}  // namespace nuvex::video::tools::detail
