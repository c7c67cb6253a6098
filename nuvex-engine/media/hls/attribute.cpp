/*
 * Splits an HLS attribute list into names and values without copying, by shrinking a view of the
 * text. The lookup by name runs on the same walk and stops it at the first match.
 */
#include "nuvex-engine/media/hls/attribute.hpp"

#include "nuvex-base/text/white_space.hpp"

namespace nuvex::engine::media {

void for_each_hls_attribute(std::string_view list,
                            const std::function<bool(std::string_view name, std::string_view value)>& visit) {
  std::string_view rest = text::trim(list);
  while (!rest.empty()) {
    const std::size_t equals = rest.find('=');
    // The walk ends silently, and pairs already visited stand.
    if (equals == std::string_view::npos) return;
    const std::string_view name = text::trim(rest.substr(0, equals));
    std::string_view after = text::trim_start(rest.substr(equals + 1));
    std::string_view value;
    // Quoted values are cut at the closing quote, not at a comma, so URI="a,b",IV=0x1 yields "a,b"
    // and then "0x1".
    if (after.starts_with('"')) {
      const std::size_t close = after.find('"', 1);
      if (close == std::string_view::npos) return;
      value = after.substr(1, close - 1);
      after = text::trim_start(after.substr(close + 1));
      if (after.starts_with(',')) after.remove_prefix(1);
    } else {
      const std::size_t comma = after.find(',');
      value = text::trim(after.substr(0, comma));
      after = comma == std::string_view::npos ? std::string_view{} : after.substr(comma + 1);
    }
    if (!visit(name, value)) return;
    rest = text::trim_start(after);
  }
}

std::optional<std::string> hls_attribute(std::string_view list, std::string_view name) {
  std::optional<std::string> found;
  for_each_hls_attribute(list, [&](std::string_view n, std::string_view value) {
    if (n != name) return true;
    // The view points into `list`, so the result is copied to outlive it.
    found = std::string(value);
    return false;
  });
  return found;
}

}  // namespace nuvex::engine::media
