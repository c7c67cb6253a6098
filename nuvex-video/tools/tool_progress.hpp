#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "nuvex-video/tools/tool_kind.hpp"

namespace nuvex::video::tools {

// One progress report of a tool install.
struct ToolProgress {
  ToolKind tool = ToolKind::yt_dlp;
  std::uint64_t downloaded = 0;
  std::optional<std::uint64_t> total;  // the body's exact length when the response states it
  bool operator==(const ToolProgress&) const = default;
};

// The installer's callback, called on the installing thread between pieces of work; the caller
// keeps it alive while the install runs.
using ToolProgressSink = std::function<void(const ToolProgress&)>;

}  // namespace nuvex::video::tools
