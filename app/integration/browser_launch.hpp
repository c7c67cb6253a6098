#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "nuvex-base/platform/environment.hpp"

// Starting a browser for the user, so that they can open its extensions page.
namespace nuvex::app::integration {

// The program names tried for a browser id (matched exactly): "chromium" gives chromium, then
// chromium-browser; an unknown id is taken as chrome.
std::span<const std::string_view> browser_programs(std::string_view id);

// Whether one of the programs of a browser id listed here (an unknown id has none) is on $PATH:
// a browser installed but not yet run has no profile folder to be found by.
bool browser_program_on_path(std::string_view id, const platform::Environment& env);

// The first entry of $PATH holding an executable file `name`.
std::optional<std::filesystem::path> find_in_path(std::string_view name, const platform::Environment& env);

// Starts the browser's program without arguments, detached: in a session of its own, its
// streams on /dev/null, reaped when it ends and never waited for. "Could not start the browser:
// <id> is not installed" when no program is found, "Could not start the browser: <error>" when
// it cannot be started.
std::expected<void, std::string> launch_browser(std::string_view id, const platform::Environment& env);

}  // namespace nuvex::app::integration
