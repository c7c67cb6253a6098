#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <variant>

#include "nuvex-base/json/records.hpp"
#include "nuvex-video/tools/tool_status.hpp"

// What updating the video tool did, as the pages are told.
namespace nuvex::video::tools {

namespace tool_update {

// The video tool is the newest there is.
struct UpToDate {
  std::optional<std::string> version;
  friend bool operator==(const UpToDate&, const UpToDate&) = default;
};
constexpr auto json_record(std::type_identity<UpToDate>) {
  return json::record<UpToDate>("ToolUpToDate", json::field("version", &UpToDate::version));
}

// The tool in use is not the program's own copy, so it is left alone.
struct NotManaged {
  ToolSource source = ToolSource::system;
  std::optional<std::string> path;
  friend bool operator==(const NotManaged&, const NotManaged&) = default;
};
constexpr auto json_record(std::type_identity<NotManaged>) {
  return json::record<NotManaged>("ToolNotManaged", json::field("source", &NotManaged::source),
                                  json::field("path", &NotManaged::path));
}

struct Updated {
  std::optional<std::string> from;
  std::optional<std::string> to;
  friend bool operator==(const Updated&, const Updated&) = default;
};
constexpr auto json_record(std::type_identity<Updated>) {
  return json::record<Updated>("ToolUpdated", json::field("from", &Updated::from), json::field("to", &Updated::to));
}

}  // namespace tool_update

// The answer of `update_ytdlp`: the tag "status" names the variant, its keys follow.
struct ToolUpdate : std::variant<tool_update::UpToDate, tool_update::NotManaged, tool_update::Updated> {
  using variant::variant;
  friend bool operator==(const ToolUpdate&, const ToolUpdate&) = default;
};
constexpr auto json_union(std::type_identity<ToolUpdate>) {
  return json::internal_union<ToolUpdate>("ToolUpdate", "status",
                                          json::record_variant<tool_update::UpToDate>("upToDate", "UpToDate"),
                                          json::record_variant<tool_update::NotManaged>("notManaged", "NotManaged"),
                                          json::record_variant<tool_update::Updated>("updated", "Updated"));
}

}  // namespace nuvex::video::tools
