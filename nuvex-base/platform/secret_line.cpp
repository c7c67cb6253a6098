/*
 * Reads one line from a file or standard input, giving nullopt for failure and emptiness alike.
 */
#include "nuvex-base/platform/secret_line.hpp"

#include <fstream>
#include <iostream>

namespace nuvex::platform {

std::optional<std::string> read_secret_line(const std::string& path) {
  std::string line;
  if (path == "-") {
    if (!std::getline(std::cin, line)) return std::nullopt;
  } else {
    std::ifstream in(path, std::ios::binary);
    if (!in || !std::getline(in, line)) return std::nullopt;
  }
  // getline leaves the '\r' of a CRLF line end; a line holding nothing else counts as empty.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.empty()) return std::nullopt;
  return line;
}

}  // namespace nuvex::platform
