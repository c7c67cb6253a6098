#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace nuvex::engine::media {

// Walks an HLS attribute list (NAME=VALUE pairs separated by commas, each value plain or in
// double quotes without escapes) and hands each name and value to `visit` until it returns
// false. A pair without "=" or a quoted value without its closing quote ends the walk.
void for_each_hls_attribute(std::string_view list,
                            const std::function<bool(std::string_view name, std::string_view value)>& visit);

// The value of the first attribute named exactly `name` (case-sensitive), quotes removed.
std::optional<std::string> hls_attribute(std::string_view list, std::string_view name);

}  // namespace nuvex::engine::media
