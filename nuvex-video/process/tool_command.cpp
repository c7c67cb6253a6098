/*
 * Builds the common starting spec for a tool run; the group of its own is what lets
 * ToolProcess::kill_tree signal the whole job at once.
 */
#include "nuvex-video/process/tool_command.hpp"

namespace nuvex::video::process {

platform::ProcessSpec tool_command(const std::filesystem::path& program) {
  platform::ProcessSpec command;
  command.program = program;
  command.grouping = platform::ProcessGrouping::own_group;
  command.search_path = true;
  command.environment = {{"PYTHONUTF8", "1"}, {"PYTHONIOENCODING", "utf-8"}};
  command.dies_with_spawner = true;
  return command;
}

}  // namespace nuvex::video::process
