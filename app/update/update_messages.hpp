#pragma once

#include <string_view>

namespace nuvex::app::update {

// What the update installer reports when the running version is the newest.
inline constexpr std::string_view up_to_date_text = "VANDU is up to date.";

}  // namespace nuvex::app::update
