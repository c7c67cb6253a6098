#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <variant>

#include "nuvex-base/json/records.hpp"

// What the pages are told of the video tools: where each one was found, and what updating the
// video tool did. The video tools' installer fills them; the records are complete before it.
namespace nuvex::app::records {

// Where a tool in use comes from.
enum class ToolSource {
  managed,  // installed and kept up to date by the program in its tools folder
  system,   // found on the system
  custom,   // a path set in the settings
  missing,
};
constexpr auto json_enum(std::type_identity<ToolSource>) {
  return json::enumeration<ToolSource>("ToolSource", {{ToolSource::managed, "managed"},
                                                      {ToolSource::system, "system"},
                                                      {ToolSource::custom, "custom"},
                                                      {ToolSource::missing, "missing"}});
}

// One tool: `tool` is "ytDlp", "ffmpeg", "ffprobe" or "deno".
struct ToolInfo {
  std::string tool;
  std::optional<std::string> path;     // the program file in use
  std::optional<std::string> version;  // as the tool reports it
  ToolSource source = ToolSource::missing;
  std::optional<std::string> message;  // how the tool was found, or why not
  friend bool operator==(const ToolInfo&, const ToolInfo&) = default;

  // A tool not found yet.
  static ToolInfo named(std::string tool) {
    ToolInfo t;
    t.tool = std::move(tool);
    return t;
  }
};
constexpr auto json_record(std::type_identity<ToolInfo>) {
  using json::field;
  using T = ToolInfo;
  return json::record<T>("ToolInfo", field("tool", &T::tool), field("path", &T::path), field("version", &T::version),
                         field("source", &T::source), field("message", &T::message));
}

// The answer of `tool_status` and `ensure_tools`.
struct ToolsStatus {
  ToolInfo yt_dlp = ToolInfo::named("ytDlp");
  ToolInfo ffmpeg = ToolInfo::named("ffmpeg");
  ToolInfo ffprobe = ToolInfo::named("ffprobe");
  ToolInfo deno = ToolInfo::named("deno");
  friend bool operator==(const ToolsStatus&, const ToolsStatus&) = default;
};
constexpr auto json_record(std::type_identity<ToolsStatus>) {
  using json::field;
  using T = ToolsStatus;
  return json::record<T>("ToolsStatus", field("ytDlp", &T::yt_dlp), field("ffmpeg", &T::ffmpeg),
                         field("ffprobe", &T::ffprobe), field("deno", &T::deno));
}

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

}  // namespace nuvex::app::records
