#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace nuvex::engine::naming {

// The highest number unique_file_name tries.
inline constexpr std::uint32_t kNumberingBound = 9999;

// The n-th numbered form of a name (n from 1): "report (1).pdf", "archive.tar (1).gz",
// ".profile (1)", "README (1)", ".. (1)".
std::string numbered_candidate(std::string_view name, std::uint32_t n);

// Whether an entry of any kind is at the path (lstat: a dangling link exists too).
bool entry_exists(const std::filesystem::path& path);

// The first free path for the name in the folder: the name itself, then its numbered forms up to
// 9999; free means that neither the path nor the path plus `suffix` (its part file) exists. None
// when every candidate is taken. Any entry counts as taken, a dangling link included. A name that
// is not a single plain component (empty, ".", "..", holding "/" or NUL) is sanitized first.
std::optional<std::filesystem::path> unique_file_name(const std::filesystem::path& folder,
                                                      std::string_view name,
                                                      std::string_view suffix);

// The path with `suffix` appended to its last component, no separator between: a file path plus
// ".vandupart" gives its part file.
std::filesystem::path os_string_concat(const std::filesystem::path& path, std::string_view suffix);

}  // namespace nuvex::engine::naming
