#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "nuvex-base/text/utf8.hpp"

namespace nuvex::app::commands::system {

// A path as the text of a JSON string; "path contains invalid UTF-8 characters" for a name that
// is not UTF-8, which JSON text cannot carry.
inline std::expected<std::string, std::string> path_text(const std::filesystem::path& path) {
  if (!text::is_valid_utf8(path.native())) return std::unexpected("path contains invalid UTF-8 characters");
  return path.native();
}

}  // namespace nuvex::app::commands::system
