#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include "nuvex-base/json/records.hpp"

namespace nuvex::core::manager::capture {

// One media stream found on a web page: read from the pages and the extension, carried unchanged
// in a pending video request's streams. `url` and `kind` are required, so a short array is
// refused ("struct SniffedStream with 5 elements").
struct SniffedStream {
  std::string url;   // the playlist's, manifest's or media file's address
  std::string kind;  // "hls" or "dash" fix the kind; any other text leaves it to the address
  std::optional<std::string> label;
  std::optional<std::uint64_t> size;
  std::optional<std::string> mime;

  bool operator==(const SniffedStream&) const = default;
};
constexpr auto json_record(std::type_identity<SniffedStream>) {
  using json::field;
  using S = SniffedStream;
  return json::record<S>("SniffedStream", field("url", &S::url), field("kind", &S::kind), field("label", &S::label),
                         field("size", &S::size), field("mime", &S::mime));
}

}  // namespace nuvex::core::manager::capture
