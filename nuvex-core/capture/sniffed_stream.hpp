#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include "nuvex-base/json/records.hpp"

namespace nuvex::core::capture {

// A media stream found on a web page (a playlist, a manifest or a plain media address), as the
// browser extension reports it. `kind` "hls" or "dash" fixes the stream kind; any other text leaves
// it to the address. Written with null for the absent values; read from an object or the array
// [url, kind, mime, size, label].
struct SniffedStream {
  std::string url;
  std::string kind;
  std::optional<std::string> mime;
  std::optional<std::uint64_t> size;
  std::optional<std::string> label;
  bool operator==(const SniffedStream&) const = default;
};

constexpr auto json_record(std::type_identity<SniffedStream>) {
  using json::field;
  using S = SniffedStream;
  return json::record<S>("SniffedStream", field("url", &S::url), field("kind", &S::kind), field("mime", &S::mime),
                         field("size", &S::size), field("label", &S::label));
}

// One sniffed stream to add at once, with the page it was found on and the page's title.
struct StreamArgs {
  SniffedStream stream;
  std::optional<std::string> page_url;
  std::optional<std::string> title;
  bool operator==(const StreamArgs&) const = default;
};

constexpr auto json_record(std::type_identity<StreamArgs>) {
  using json::field;
  using A = StreamArgs;
  return json::record<A>("StreamArgs", field("stream", &A::stream), field("pageUrl", &A::page_url),
                         field("title", &A::title));
}

}  // namespace nuvex::core::capture
