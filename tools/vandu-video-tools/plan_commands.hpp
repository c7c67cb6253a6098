#pragma once

#include <optional>
#include <string>

#include <CLI/CLI.hpp>

// The download plan of a dump's quality choice and the names an output template gives, for the
// command line.
namespace vandu_video_tools {

struct PlanCommands {
  CLI::App* plan = nullptr;
  CLI::App* name = nullptr;
  std::string dump;
  std::string choice_id;
  std::optional<std::string> options;
  std::string output_template;
  std::string ext;
};

// Adds "plan DUMP CHOICE-ID [--options JSON]" and "name TEMPLATE DUMP EXT".
void add_plan_commands(CLI::App& app, PlanCommands& commands);

// The exit code of the one that was given, none when neither was.
std::optional<int> run_plan_commands(const PlanCommands& commands);

}  // namespace vandu_video_tools
