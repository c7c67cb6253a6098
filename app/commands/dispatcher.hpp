#pragma once

#include <span>
#include <string_view>

#include "app/commands/command.hpp"
#include "app/commands/invocation.hpp"

namespace nuvex::app::commands {

// Every command of the program, sorted by name (built once from the families' lists).
std::span<const CommandDescriptor* const> command_table();

// The host's own calls ("plugin:window|show", ...), sorted by name.
std::span<const CommandDescriptor* const> plugin_table();

// The descriptor of exactly this name (byte for byte), of either table, or none.
const CommandDescriptor* find_command(std::string_view name);

// Starts the invocation's command and says whether the name is known. A synchronous command has
// answered when this returns; an asynchronous one runs on the application's command pool. An
// unknown name is dropped unanswered: the bridge answers it ("Command NAME not found", see
// not_found_text). A body that throws is logged ("panic: ", target VANDU) and its call rejected
// with what it threw.
bool dispatch_command(Invocation invocation);

// Starts `d` for the invocation as dispatch_command does for a name of the table; always true.
bool dispatch_descriptor(const CommandDescriptor& d, Invocation invocation);

// The bridge's answer to an unknown name.
std::string not_found_text(std::string_view name);

}  // namespace nuvex::app::commands
