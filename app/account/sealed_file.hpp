#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace nuvex::platform {
class DataProtection;
}

namespace nuvex::app::account {

// Seals `plain` and puts it at `path` (0600) through a temporary sibling and a rename, so the file
// is its old content or the new one. A failed seal writes nothing. The error names the file, never
// the content.
std::expected<void, std::string> write_sealed_file(const platform::DataProtection& protection,
                                                   const std::filesystem::path& path, std::string_view plain);

// The plain content of a sealed file; none when it is missing or unreadable, holds plain text, or
// was sealed under another key (or holds an empty value).
std::optional<std::string> read_sealed_file(const platform::DataProtection& protection,
                                            const std::filesystem::path& path);

// Deletes the file; a missing one is no failure.
std::expected<void, std::string> remove_sealed_file(const std::filesystem::path& path);

}  // namespace nuvex::app::account
