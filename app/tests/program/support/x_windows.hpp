#pragma once

#include <cstdio>
#include <string>

namespace nuvex::app::testing {

inline std::string command_output(const std::string& command) {
  FILE* out = ::popen(command.c_str(), "r");
  if (!out) return "";
  std::string text;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, out)) text += buffer;
  ::pclose(out);
  return text;
}

// The main window's map state: "IsViewable", "IsUnMapped", or "" when there is no such window (a
// window never shown is not realised). The window is the program's own titled "VANDU"; the tray's
// stand-in icon window, of another class, may carry the same title.
inline std::string main_window_state() {
  const std::string tree = command_output("xwininfo -root -tree 2>/dev/null");
  const auto line = tree.find("\"VANDU\": (\"vandu\" \"Vandu\")");
  if (line == std::string::npos) return "";
  const auto start = tree.find_first_not_of(' ', tree.rfind('\n', line) + 1);
  const std::string id = tree.substr(start, tree.find(' ', start) - start);
  const std::string text = command_output("xwininfo -id " + id + " 2>/dev/null");
  auto at = text.find("Map State: ");
  if (at == std::string::npos) return "";
  auto end = text.find('\n', at);
  return text.substr(at + 11, end - at - 11);
}

}  // namespace nuvex::app::testing
