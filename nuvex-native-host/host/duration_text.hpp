#pragma once

#include <chrono>
#include <string>

namespace nuvex::native_host::host {

// "1.5s", "640ms", "12µs", "80ns": a decimal number without trailing zeros (three decimals at
// most) in the largest unit that keeps it at least 1.
std::string elapsed_text(std::chrono::nanoseconds d);

}  // namespace nuvex::native_host::host
