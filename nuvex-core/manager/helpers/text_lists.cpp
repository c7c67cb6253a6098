#include "nuvex-core/manager/helpers/text_lists.hpp"

#include "nuvex-base/text/white_space.hpp"

namespace nuvex::core::manager::helpers {
namespace {

// Calls `each` with every piece of `text` between `separator`s (one more piece than separators).
template <typename Each>
void for_each_piece(std::string_view text, char separator, Each each) {
  for (;;) {
    const auto end = text.find(separator);
    each(text.substr(0, end));
    if (end == std::string_view::npos) return;
    text.remove_prefix(end + 1);
  }
}

}  // namespace

std::vector<std::string> split_comma_list(std::string_view text) {
  std::vector<std::string> out;
  for_each_piece(text, ',', [&](std::string_view piece) {
    piece = text::trim(piece);
    if (!piece.empty()) out.emplace_back(piece);
  });
  return out;
}

std::vector<std::string> link_lines(std::string_view text) {
  std::vector<std::string> out;
  for_each_piece(text, '\n', [&](std::string_view line) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = text::trim(line);
    if (line.find("://") != std::string_view::npos || line.starts_with("magnet:")) out.emplace_back(line);
  });
  return out;
}

}  // namespace nuvex::core::manager::helpers
