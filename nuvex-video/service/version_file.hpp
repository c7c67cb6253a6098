#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-video/service/version_cache.hpp"

// The versions file ("tool-versions.json" in the data folder for the Core): the versions read from tool
// programs, kept across program starts so that a start does not run every tool again.
namespace nuvex::video::service {

inline constexpr std::string_view kVersionFileName = "tool-versions.json";

struct StoredVersion {
  std::string key;  // path_key of the program
  FileStamp stamp;
  std::string version;
  friend bool operator==(const StoredVersion&, const StoredVersion&) = default;
};

// The versions the file holds; none when it is missing, cannot be read, does not parse or is of
// another form (nothing is reported: the next write replaces it).
std::vector<StoredVersion> read_version_file(const std::filesystem::path& file);

// Replaces the file durably with `versions` (the folder made when missing); an empty list removes
// the file. The error text names the file. A program path that is not UTF-8 is left out.
std::expected<void, std::string> write_version_file(const std::filesystem::path& file,
                                                    const std::vector<StoredVersion>& versions);

}  // namespace nuvex::video::service
