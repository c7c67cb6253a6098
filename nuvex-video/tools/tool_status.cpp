/*
 * Looks tools up by kind, in the JSON name table and among the members of ToolsStatus, and hands
 * serialization to the JSON record.
 */
#include "nuvex-video/tools/tool_status.hpp"

#include <cstddef>

namespace nuvex::video::tools {

std::string tool_json_name(ToolKind kind) {
  constexpr auto names = json_enum(std::type_identity<ToolKind>{});
  for (std::size_t i = 0; i < names.values.size(); ++i) {
    if (names.values[i] == kind) return std::string(names.names[i]);
  }
  // A kind that the table lacks falls back to its display name.
  return std::string(tool_name(kind));
}

ToolInfo& ToolsStatus::of(ToolKind kind) {
  switch (kind) {
    case ToolKind::yt_dlp:
      return yt_dlp;
    case ToolKind::ffmpeg:
      return ffmpeg;
    case ToolKind::ffprobe:
      return ffprobe;
    case ToolKind::deno:
      return deno;
  }
  return deno;
}

// The cast is sound because the other overload only selects a member and writes nothing.
const ToolInfo& ToolsStatus::of(ToolKind kind) const { return const_cast<ToolsStatus&>(*this).of(kind); }

json::Result<json::Value> ToolsStatus::to_value() const { return json::write_value(*this); }

}  // namespace nuvex::video::tools
