/*
 * Small helpers for table tests of the planners: building an IV, printing a row and listing its
 * files.
 */
#include "support/plan_rows.hpp"

#include <algorithm>
#include <ostream>

namespace nuvex::engine::media::test {

Iv iv_ending(std::uint8_t last) {
  Iv iv{};
  iv[15] = last;
  return iv;
}

// GoogleTest finds this by its name and argument type, and shows the file name for a failing row.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.file; }

std::vector<std::string> table_files(std::span<const RefusalCase> table) {
  std::vector<std::string> files;
  for (const RefusalCase& c : table) files.emplace_back(c.file);
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace nuvex::engine::media::test
