#include "nuvex-core/manager/actions/shell_command.hpp"

#include <string>

#include "nuvex-base/platform/process/detached_start.hpp"

namespace nuvex::core::manager::actions {

std::expected<void, platform::ProcessError> run_shell_command(std::string_view text) {
  return platform::start_detached(
      platform::ProcessSpec{"/bin/sh", {"-c", std::string(text)}, platform::ProcessGrouping::own_session, false});
}

void hide_path(const std::filesystem::path&) {}

}  // namespace nuvex::core::manager::actions
