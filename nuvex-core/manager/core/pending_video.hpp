#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "nuvex-base/json/records.hpp"

namespace nuvex::core::manager::core {

// A stream a page played, as the video window lists it. JSON keys in this order.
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

// A page's streams waiting in the video window; `preselected` is the choice it selects first.
struct PendingVideo {
  std::string id;
  std::string page_url;
  std::optional<std::string> title;
  std::vector<SniffedStream> streams;
  std::optional<std::string> preselected;
  bool operator==(const PendingVideo&) const = default;
};
constexpr auto json_record(std::type_identity<PendingVideo>) {
  using json::field;
  using V = PendingVideo;
  return json::record<V>("PendingVideo", field("id", &V::id), field("pageUrl", &V::page_url),
                         field("title", &V::title), field("streams", &V::streams),
                         field("preselected", &V::preselected));
}

}  // namespace nuvex::core::manager::core
