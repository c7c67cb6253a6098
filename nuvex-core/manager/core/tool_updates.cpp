#include "nuvex-core/manager/core/tool_updates.hpp"

#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"

namespace nuvex::core::manager::core {

namespace {
constexpr const char* kNotAvailable = "not available in this build";
}

std::string ToolFailure::chained() const {
  std::string text = message;
  for (const std::string& cause : causes) text += ": " + cause;
  return text;
}

std::expected<video::tools::ToolsStatus, std::string> ensure_tools(Core&) { return std::unexpected(kNotAvailable); }

std::expected<json::Value, ToolFailure> update_ytdlp(Core& core) {
  if (const auto& updater = detail::members(core).ytdlp_updater()) return updater->update_ytdlp();
  return std::unexpected(ToolFailure{kNotAvailable, {}});
}

}  // namespace nuvex::core::manager::core
