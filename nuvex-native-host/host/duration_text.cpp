/*
 * Formats a duration by dividing it by the largest unit it reaches and trimming the decimals.
 */
#include "nuvex-native-host/host/duration_text.hpp"

#include <fmt/format.h>

namespace nuvex::native_host::host {

std::string elapsed_text(std::chrono::nanoseconds d) {
  double ns = static_cast<double>(d.count());
  auto number = [](double v) {
    auto text = fmt::format("{:.3f}", v);
    while (text.ends_with('0')) text.pop_back();
    // 1.500 ends as 1.5, while 2.000 loses its zeros, then its point.
    if (text.ends_with('.')) text.pop_back();
    return text;
  };
  if (ns >= 1e9) return number(ns / 1e9) + "s";
  if (ns >= 1e6) return number(ns / 1e6) + "ms";
  if (ns >= 1e3) return number(ns / 1e3) + "\xC2\xB5s";
  return number(ns) + "ns";
}

}  // namespace nuvex::native_host::host
