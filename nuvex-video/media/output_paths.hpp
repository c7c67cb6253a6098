#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

namespace nuvex::video::media {

// The output beside the input: "<stem> (<label>).<extension>", or "<stem>.<extension>" without a
// label. The label loses the characters Windows refuses in file names (" * / : < > ? \ | and the
// control characters), white space at both ends and every trailing "."; an empty result is no
// label. An input without a file name gives "file".
std::filesystem::path sibling_output_path(const std::filesystem::path& input, std::optional<std::string_view> label,
                                          std::string_view extension);

// Where a conversion writes first: "<stem>.nuvextmp.<lower-case extension>" beside the path.
std::filesystem::path temp_sibling_path(const std::filesystem::path& path);

// Moves `source` to `wanted`, or to the first free "<stem> (n).<extension>" beside it for n = 2
// to 9999, and returns where it went. A name is taken only by a rename that never replaces
// (renameat2 RENAME_NOREPLACE), so a file made at a name meanwhile stays and the next number is
// tried. All names taken: EEXIST, nothing moved. Other rename failures are returned unchanged;
// the source then stays where it was.
std::expected<std::filesystem::path, std::error_code> free_sibling_path(const std::filesystem::path& source,
                                                                        const std::filesystem::path& wanted);

}  // namespace nuvex::video::media
