#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace nuvex::video::releases {

// The standard reason phrase of an HTTP status ("Not Found"); empty when the number has none.
std::string_view reason_phrase(std::uint16_t status);

// The status as a user reads it: "404 Not Found", or "599 <unknown status code>".
std::string status_text(std::uint16_t status);

}  // namespace nuvex::video::releases
