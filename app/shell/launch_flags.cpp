/*
 * Matches arguments against the two hidden-start switches and holds one process-wide atomic flag,
 * zero until set; the match does not store its result, so setting the flag is a separate call.
 */
#include "app/shell/launch_flags.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace nuvex::app::shell {
namespace {
std::atomic<std::uint8_t> g_launched_hidden{0};
}

bool is_hidden_start(std::span<const std::string> args) {
  return std::ranges::any_of(args, [](const std::string& arg) { return arg == "--background" || arg == "--minimized"; });
}

bool launched_hidden() { return g_launched_hidden.load() != 0; }
void set_launched_hidden(bool hidden) { g_launched_hidden.store(hidden ? 1 : 0); }

}  // namespace nuvex::app::shell
