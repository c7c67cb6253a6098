#pragma once

#include <span>

#include "app/commands/command.hpp"

// The add commands of the pages' add windows, one family per window.
namespace nuvex::app::commands::add {

std::span<const CommandDescriptor> capture_commands();  // add_url and the capture window
std::span<const CommandDescriptor> batch_commands();    // the batch window
std::span<const CommandDescriptor> video_commands();    // video requests and detected streams

}  // namespace nuvex::app::commands::add
