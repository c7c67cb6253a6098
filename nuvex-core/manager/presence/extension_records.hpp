#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

// The small files in the data folder in which the browser-extension handler leaves what it
// learned. Each reads as its empty value when missing, unreadable or malformed.
namespace nuvex::core::manager::presence {

struct ExtensionVersion {
  std::optional<std::string> version;       // first line, trimmed; none when blank
  std::optional<std::string> install_type;  // second line, trimmed; none when blank
};

// "extension-version".
ExtensionVersion read_extension_version(const std::filesystem::path& data_dir);

// "extension-seen": Unix milliseconds as signed decimal text (a leading "+" or "-" allowed); 0
// otherwise.
std::int64_t read_extension_seen(const std::filesystem::path& data_dir);
std::int64_t parse_extension_seen(std::string_view text);

// "extension-browsers.json": an object of browser names to integers; {} otherwise.
std::map<std::string, std::int64_t> read_extension_browsers(const std::filesystem::path& data_dir);

}  // namespace nuvex::core::manager::presence
