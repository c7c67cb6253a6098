#pragma once

#include <cstdio>
#include <string>

namespace nuvex::app::testing {

// What `xwininfo -name VANDU` says of the main window's map state: "IsViewable", "IsUnMapped", or
// "" when there is no such window (a window never shown is not realised).
inline std::string main_window_state() {
  FILE* out = ::popen("xwininfo -name VANDU 2>/dev/null", "r");
  if (!out) return "";
  std::string text;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, out)) text += buffer;
  ::pclose(out);
  auto at = text.find("Map State: ");
  if (at == std::string::npos) return "";
  auto end = text.find('\n', at);
  return text.substr(at + 11, end - at - 11);
}

}  // namespace nuvex::app::testing
