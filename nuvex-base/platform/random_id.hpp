#pragma once

#include <string>

namespace nuvex::platform {

// A random UUID of version 4 from the system's random source, written as 32 lower-case
// hexadecimal digits without hyphens.
std::string random_uuid_hex();

}  // namespace nuvex::platform
