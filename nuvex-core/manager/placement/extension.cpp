/*
 * Reads extensions out of paths and tests them against a fixed set drawn from the built-in
 * categories. The set is built on first use and then shared, and lookups depend on the reader
 * having lowercased its result.
 */
#include "nuvex-core/manager/placement/extension.hpp"

#include <algorithm>
#include <array>
#include <set>

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-core/manager/placement/builtin_categories.hpp"

namespace nuvex::core::manager::placement {
namespace {

constexpr std::array<std::string_view, 5> kTextLikeExtensions = {"csv", "md", "rtf", "svg", "txt"};

const std::set<std::string_view, std::less<>>& known_extensions() {
  static const auto known = [] {
    std::set<std::string_view, std::less<>> set;
    for (const auto& row : builtin_category_rows()) {
      for (auto extension : row.extensions) {
        // The set holds views, not copies, so the rows' text must live as long as the program.
        if (std::ranges::find(kTextLikeExtensions, extension) == kTextLikeExtensions.end()) set.insert(extension);
      }
    }
    return set;
  }();
  return known;
}

}  // namespace

// "/dl/Movie.MP4/" loses its trailing slash, the last component is "Movie.MP4", its last dot is at
// 5, and "mp4" comes back.
std::optional<std::string> lowercase_extension(std::string_view path) {
  while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
  const auto separator = path.find_last_of("/\\");
  const auto name = separator == std::string_view::npos ? path : path.substr(separator + 1);
  if (name.empty() || name == "..") return std::nullopt;
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  const auto extension = name.substr(dot + 1);
  if (extension.empty() || !text::is_valid_utf8(extension)) return std::nullopt;
  return text::ascii_lower(extension);
}

bool has_known_file_extension(std::string_view file_name) {
  const auto extension = lowercase_extension(file_name);
  return extension && known_extensions().contains(*extension);
}

}  // namespace nuvex::core::manager::placement
