#pragma once

#include <string>
#include <string_view>

namespace nuvex::engine::storage::detail {

// The n-th numbered candidate of a name: report.pdf -> report (n).pdf, .profile -> .profile (n).
std::string numbered_name(std::string_view name, unsigned n);

}  // namespace nuvex::engine::storage::detail
