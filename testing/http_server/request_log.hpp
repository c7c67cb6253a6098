#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "testing/http_server/headers.hpp"

namespace nuvex::testing::http_server {

// One range of a Range field: "bytes=5-9" is {5, 9}, "bytes=5-" is {5, none}, and the suffix
// form "bytes=-9" (the last nine bytes) is {none, 9}.
struct ByteRange {
  std::optional<std::uint64_t> first;
  std::optional<std::uint64_t> last;

  bool operator==(const ByteRange&) const = default;
};
void PrintTo(const ByteRange& range, std::ostream* out);

// A request as the scripted server saw it.
struct LoggedRequest {
  std::size_t index = 0;       // 0-based, in arrival order over the whole server
  std::size_t path_index = 0;  // 0-based among the requests for the same path
  std::size_t connection = 0;  // 0-based id of the TCP connection it came on
  std::string method;
  std::string target;  // as sent: "/a/b?x=1" (or an absolute URL from a proxy)
  std::string path;    // the target without its query: "/a/b"
  std::string version;  // "HTTP/1.1"
  Headers headers;
  std::string body;
  std::optional<std::string> range_header;  // the Range field as sent
  std::optional<ByteRange> range;           // set when the Range field holds exactly one valid range
  bool tls = false;
  bool over_connection_limit = false;
  int status = 0;  // what the server answered (0 for a reset before any answer)

  std::optional<std::string> header(std::string_view name) const { return find_header(headers, name); }
};

}  // namespace nuvex::testing::http_server
