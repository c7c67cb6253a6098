/*
 * Fills the extension's part of an already built integration status from the Core, turning the
 * signed last-seen and current times into unsigned ones and leaving the other fields as they came.
 */
#include "app/commands/extension_status.hpp"

#include <cstdint>
#include <string>

#include "nuvex-core/manager/capture/extension_connected.hpp"
#include "nuvex-core/manager/core/bootstrap.hpp"

namespace nuvex::app::commands {

namespace mc = core::manager::core;

namespace {

// Milliseconds since the epoch as the record keeps them; a time before the epoch counts as 0.
std::uint64_t unix_ms(std::int64_t ms) { return ms > 0 ? static_cast<std::uint64_t>(ms) : 0; }

}  // namespace

void add_extension_status(integration::IntegrationStatus& status, const mc::Core& core) {
  const std::int64_t seen = core.extension_seen();
  // Zero or less gives null instead of a time at the epoch; a `seen` of 1 already gives 1.
  status.last_seen = seen >= 1 ? std::optional<std::uint64_t>(unix_ms(seen)) : std::nullopt;
  status.extension_connected = core::manager::capture::extension_connected_at(seen, core.unix_now_ms());
  status.extension_version = core.extension_version();
  status.extension_install_type = core.extension_install_type();
  status.extension_outdated = core.extension_outdated();
  status.app_version = std::string(mc::kAppVersion);
  json::Object browsers;
  for (const auto& [browser, at] : core.extension_browsers()) browsers.emplace(browser, json::Value(at));
  status.extension_browsers = json::Value(std::move(browsers));
  // A hello stamped before those copies then cannot look later than `now` while the clock runs
  // forward.
  status.now = unix_ms(core.unix_now_ms());  // after the copies above
}

}  // namespace nuvex::app::commands
