#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>

#include "nuvex-base/json/records.hpp"
#include "nuvex-video/tools/tool_kind.hpp"

// Where each external tool was found and which version it reports: what the tools window, the
// tool commands and the set-up run read.
namespace nuvex::video::tools {

// Where a located tool comes from.
enum class ToolSource : std::uint8_t {
  managed,  // the copy the program installed in its tools folder
  system,   // found on PATH
  custom,   // the path set in the video settings
  missing,  // nowhere
};
constexpr auto json_enum(std::type_identity<ToolSource>) {
  return json::enumeration<ToolSource>("ToolSource", {{ToolSource::managed, "managed"},
                                                      {ToolSource::system, "system"},
                                                      {ToolSource::custom, "custom"},
                                                      {ToolSource::missing, "missing"}});
}

// The JSON name of a tool kind: "ytDlp", "ffmpeg", "ffprobe", "deno".
std::string tool_json_name(ToolKind kind);

// One tool: `tool` is its kind's JSON name. Every key is written, null where absent.
struct ToolInfo {
  std::string tool;
  std::optional<std::filesystem::path> path;  // the program file in use
  std::optional<std::string> version;         // as the tool reports it
  ToolSource source = ToolSource::missing;
  std::optional<std::string> message;         // the lookup's note
  friend bool operator==(const ToolInfo&, const ToolInfo&) = default;

  // A tool not found (yet).
  static ToolInfo missing(ToolKind kind) {
    ToolInfo t;
    t.tool = tool_json_name(kind);
    return t;
  }
};
constexpr auto json_record(std::type_identity<ToolInfo>) {
  using json::field;
  using T = ToolInfo;
  return json::record<T>("ToolInfo", field("tool", &T::tool), field("path", &T::path), field("version", &T::version),
                         field("source", &T::source), field("message", &T::message));
}

// The four tools in their fixed order: the answer of `tool_status` and `ensure_tools`.
struct ToolsStatus {
  ToolInfo yt_dlp = ToolInfo::missing(ToolKind::yt_dlp);
  ToolInfo ffmpeg = ToolInfo::missing(ToolKind::ffmpeg);
  ToolInfo ffprobe = ToolInfo::missing(ToolKind::ffprobe);
  ToolInfo deno = ToolInfo::missing(ToolKind::deno);
  friend bool operator==(const ToolsStatus&, const ToolsStatus&) = default;

  ToolInfo& of(ToolKind kind);
  const ToolInfo& of(ToolKind kind) const;
  // The JSON object {"ytDlp", "ffmpeg", "ffprobe", "deno"}; a path that is not UTF-8 fails with
  // "path contains invalid UTF-8 characters".
  json::Result<json::Value> to_value() const;
};
constexpr auto json_record(std::type_identity<ToolsStatus>) {
  using json::field;
  using T = ToolsStatus;
  return json::record<T>("ToolsStatus", field("ytDlp", &T::yt_dlp), field("ffmpeg", &T::ffmpeg),
                         field("ffprobe", &T::ffprobe), field("deno", &T::deno));
}

}  // namespace nuvex::video::tools
