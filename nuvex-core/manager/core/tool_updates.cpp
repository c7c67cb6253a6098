#include "nuvex-core/manager/core/tool_updates.hpp"

namespace nuvex::core::manager::core {

namespace {
constexpr const char* kNotAvailable = "not available in this build";
}

std::expected<std::vector<ToolStatus>, std::string> ensure_tools(Core&) { return std::unexpected(kNotAvailable); }

std::expected<void, std::string> update_ytdlp(Core&) { return std::unexpected(kNotAvailable); }

}  // namespace nuvex::core::manager::core
