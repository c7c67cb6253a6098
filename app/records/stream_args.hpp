#pragma once

#include <optional>
#include <string>
#include <type_traits>

#include "nuvex-base/json/records.hpp"
#include "nuvex-core/manager/core/pending_video.hpp"

// One detected stream of a page to add as a download of its own.
namespace nuvex::app::records {

struct StreamArgs {
  core::manager::core::SniffedStream stream;  // required
  std::optional<std::string> page_url;           // becomes the referrer
  std::optional<std::string> title;              // names the file

  bool operator==(const StreamArgs&) const = default;
};
constexpr auto json_record(std::type_identity<StreamArgs>) {
  using json::field;
  using A = StreamArgs;
  return json::record<A>("StreamArgs", field("stream", &A::stream), field("pageUrl", &A::page_url),
                         field("title", &A::title));
}

}  // namespace nuvex::app::records
