#pragma once

#include <string_view>

namespace nuvex::native_host::host {

// The host's version, in its hostPing answer, its log and `--version`.
inline constexpr std::string_view kHostVersion = "1.0.9";

}  // namespace nuvex::native_host::host
