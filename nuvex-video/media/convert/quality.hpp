#pragma once

#include <cstdint>
#include <type_traits>

#include "nuvex-base/json/enumeration.hpp"

namespace nuvex::video::media::convert {

// The quality a conversion is asked for; the pages' default is standard.
enum class Quality : std::uint8_t { standard, high };
constexpr auto json_enum(std::type_identity<Quality>) {
  return json::enumeration<Quality>("ConvertQuality", {{Quality::standard, "standard"}, {Quality::high, "high"}});
}

}  // namespace nuvex::video::media::convert
