#include <filesystem>
#include <optional>
#include <string>

#include "app/commands/extension_status.hpp"
#include "app/commands/families/common_args.hpp"
#include "app/commands/families/families.hpp"
#include "app/integration/browser_launch.hpp"
#include "app/integration/extension_dir.hpp"
#include "app/integration/integration.hpp"
#include "app/integration/integration_status.hpp"
#include "nuvex-video/tools/tool_update.hpp"
#include "nuvex-base/json/messages.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-core/manager/core/tool_updates.hpp"

// Browser integration and the video tool: the integration status and its repair, starting a
// browser, the folders of the unpacked extension, and updating the managed yt-dlp.
namespace nuvex::app::commands {

namespace {

namespace mc = core::manager::core;

struct FirefoxArgs {
  bool firefox = false;
};
constexpr auto json_record(std::type_identity<FirefoxArgs>) {
  return json::record<FirefoxArgs>("FirefoxArgs", json::field("firefox", &FirefoxArgs::firefox));
}

constexpr const char* kNoStoreListing = "VANDU's extension is not listed in this browser's store yet.";

// What is registered where, with the extension's presence; never fails.
Handled<integration::IntegrationStatus> integration_status(CommandContext& c, const NoArgs&) {
  auto status = integration::build_integration_status(c.app.integration_site());
  add_extension_status(status, *c.core);
  return status;
}

// Registers the host with every browser first; "Native host not found at <path>" or the
// registration's own message unchanged.
Handled<integration::IntegrationStatus> repair_integration(CommandContext& c, const NoArgs&) {
  auto status = integration::ensure_integration(c.app.integration_site());
  if (!status) return std::unexpected(std::move(status.error()));
  add_extension_status(*status, *c.core);
  return std::move(*status);
}

Handled<NoValue> open_browser(CommandContext& c, const BrowserArgs& a) {
  auto site = c.app.integration_site();
  if (auto launched = integration::launch_browser(a.browser, site.env); !launched) {
    return std::unexpected(std::move(launched.error()));
  }
  return NoValue{};
}

// `browser` must be a text; no browser's store lists the extension.
Handled<NoValue> open_extension_store(CommandContext&, const BrowserArgs&) { return std::unexpected(kNoStoreListing); }

Handled<std::optional<std::string>> extension_dir(CommandContext& c, const NoArgs&) {
  auto folder = integration::locate_extension_dir(c.app.integration_site().program);
  if (!folder) return std::optional<std::string>();
  return std::optional<std::string>(text::to_valid_utf8(folder->native()));
}

Handled<std::optional<std::string>> extension_folder(CommandContext& c, const FirefoxArgs& a) {
  return integration::extension_folder_for(a.firefox, c.app.integration_site().program);
}

// The tool update on the blocking pool, or its failure's text; a path that is not UTF-8 fails
// with the writer's message.
Handled<video::tools::ToolUpdate> update_ytdlp(CommandContext& c, const NoArgs&) {
  auto update = c.app.blocking_pool().run([core = c.core] { return mc::update_ytdlp(*core); });
  if (!update) return std::unexpected(std::move(update.error()));
  if (!*update) return std::unexpected(std::move(update->error()));
  const auto* not_managed = std::get_if<video::tools::tool_update::NotManaged>(&**update);
  if (not_managed && not_managed->path && !text::is_valid_utf8(*not_managed->path)) {
    return std::unexpected(std::string(json::invalid_path_text));
  }
  return std::move(**update);
}

constexpr CommandDescriptor kIntegrationCommands[] = {
    command<&integration_status>("integration_status", Runs::async),
    command<&repair_integration>("repair_integration", Runs::async),
    command<&extension_dir>("extension_dir", Runs::async, false),
    command<&extension_folder>("extension_folder", Runs::async, false),
    command<&open_browser>("open_browser", Runs::async, false),
    command<&open_extension_store>("open_extension_store", Runs::async, false),
    command<&update_ytdlp>("update_ytdlp", Runs::async),
};

}  // namespace

std::span<const CommandDescriptor> integration_commands() { return kIntegrationCommands; }

}  // namespace nuvex::app::commands
