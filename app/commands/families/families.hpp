#pragma once

#include <span>
#include <vector>

#include "app/commands/add/add_families.hpp"
#include "app/commands/command.hpp"

// The command families, one file each; command_families() gathers their lists for the table.
namespace nuvex::app::commands {

std::span<const CommandDescriptor> settings_commands();     // settings and application state
std::span<const CommandDescriptor> item_commands();         // items, and extracting a finished ZIP item
std::span<const CommandDescriptor> queue_commands();        // queues, schedules and categories
std::span<const CommandDescriptor> grabber_commands();      // site-grabber projects
std::span<const CommandDescriptor> list_commands();         // download list import and export
std::span<const CommandDescriptor> window_commands();       // windows
std::span<const CommandDescriptor> system_commands();       // system information and services
std::span<const CommandDescriptor> sound_commands();        // sounds
std::span<const CommandDescriptor> media_job_commands();    // media jobs
std::span<const CommandDescriptor> integration_commands();  // browser integration and tools
std::span<const CommandDescriptor> path_commands();         // path opening and file drag-out
std::span<const CommandDescriptor> add_commands();          // adding downloads
std::span<const CommandDescriptor> hub_commands();          // the model hub
std::span<const CommandDescriptor> account_commands();      // the account
std::span<const CommandDescriptor> relay_commands();        // the phone relay
std::span<const CommandDescriptor> update_commands();       // self-update

// The host's own calls, under the reserved names "plugin:NAME|CALL": the pages' window controls,
// dialogs, opener and exit. They are not part of the command table the pages' types list.
std::span<const CommandDescriptor> plugin_window_commands();
std::span<const CommandDescriptor> plugin_dialog_commands();
std::span<const CommandDescriptor> plugin_opener_commands();
std::span<const CommandDescriptor> plugin_process_commands();

inline std::vector<std::span<const CommandDescriptor>> plugin_families() {
  return {plugin_window_commands(), plugin_dialog_commands(), plugin_opener_commands(), plugin_process_commands()};
}

inline std::vector<std::span<const CommandDescriptor>> command_families() {
  return {settings_commands(),    item_commands(),  queue_commands(),    grabber_commands(),
          list_commands(),        window_commands(), system_commands(),  sound_commands(),
          media_job_commands(),   integration_commands(), path_commands(), add_commands(),
          add::capture_commands(), add::batch_commands(), add::video_commands(),
          hub_commands(),         account_commands(),     relay_commands(), update_commands()};
}

}  // namespace nuvex::app::commands
