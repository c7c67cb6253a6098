/*
 * Prints a ByteRange in Range field syntax for GoogleTest messages: {5, none} gives "bytes=5-".
 */
#include "testing/http_server/request_log.hpp"

namespace nuvex::testing::http_server {

void PrintTo(const ByteRange& range, std::ostream* out) {
  *out << "bytes=";
  if (range.first) *out << *range.first;
  *out << '-';
  if (range.last) *out << *range.last;
}

}  // namespace nuvex::testing::http_server
