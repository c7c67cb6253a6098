#pragma once

#include <string>
#include <string_view>

namespace nuvex::app::shell {

// The id of a window whose route carries text (the torrent and model windows): the text's UTF-8
// bytes as lowercase hexadecimal, two digits per byte, nothing between them; "" gives "".
inline std::string hex_route_id(std::string_view text) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string id;
  id.reserve(text.size() * 2);
  for (unsigned char byte : text) {
    id.push_back(kDigits[byte >> 4]);
    id.push_back(kDigits[byte & 0x0f]);
  }
  return id;
}

}  // namespace nuvex::app::shell
