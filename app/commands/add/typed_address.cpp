#include "app/commands/add/typed_address.hpp"

#include "nuvex-base/text/white_space.hpp"

namespace nuvex::app::commands::add {

bool looks_like_link(std::string_view word) {
  return word.find("://") != std::string_view::npos || word.starts_with("magnet:");
}

std::expected<std::string, std::string> typed_address(std::string_view typed) {
  std::string_view address = text::trim(typed);
  if (address.empty()) return std::unexpected(std::string(kEnterAnAddress));
  if (!looks_like_link(address)) return std::unexpected(std::string(kAddressMustStart));
  return std::string(address);
}

}  // namespace nuvex::app::commands::add
