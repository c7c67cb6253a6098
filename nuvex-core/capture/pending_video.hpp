#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "nuvex-base/json/records.hpp"
#include "nuvex-core/capture/sniffed_stream.hpp"

namespace nuvex::core::capture {

// The browser's cookies and user agent for a media page; kept in memory only, never written.
struct BrowserContext {
  std::optional<std::string> cookies;
  std::optional<std::string> user_agent;
  bool operator==(const BrowserContext&) const = default;
};

// A media page waiting in memory for the video window.
struct PendingVideo {
  std::string id;  // 32 lower-case hexadecimal digits
  std::string page_url;
  std::optional<std::string> title;
  std::vector<SniffedStream> streams;
  std::optional<std::string> preselected;  // the id of the format choice the window selects first
  std::optional<BrowserContext> context;   // not part of the JSON form
  bool operator==(const PendingVideo&) const = default;
};

// The JSON form leaves the context out: the windows never see the browser's cookies.
constexpr auto json_record(std::type_identity<PendingVideo>) {
  using json::field;
  using V = PendingVideo;
  return json::record<V>("PendingVideo", field("id", &V::id), field("pageUrl", &V::page_url), field("title", &V::title),
                         field("streams", &V::streams), field("preselected", &V::preselected));
}

}  // namespace nuvex::core::capture
