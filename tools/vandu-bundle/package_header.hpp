#pragma once

#include <string_view>

namespace nuvex::tools::bundle {

// The package's sh header with "%%VANDU_VERSION%%" where the version goes.
std::string_view package_header_template();

}  // namespace nuvex::tools::bundle
