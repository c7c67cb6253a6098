#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nuvex::core::manager::helpers {

// A login form's (name, value) fields.
using FormFields = std::vector<std::pair<std::string, std::string>>;

// The fields with "{username}" in each value replaced by the user name and then "{password}" by
// the password (so a user name holding "{password}" has that part replaced too). Names stay.
FormFields fill_login_fields(std::span<const std::pair<std::string, std::string>> fields,
                             std::string_view username, std::string_view password);

}  // namespace nuvex::core::manager::helpers
