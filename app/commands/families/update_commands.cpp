#include "app/commands/families/common_args.hpp"
#include "app/commands/families/families.hpp"
#include "app/records/update_config_view.hpp"
#include "app/records/update_info.hpp"
#include "app/update/install_kind.hpp"
#include "app/update/install_update.hpp"
#include "app/update/running_version.hpp"
#include "app/update/update_config.hpp"
#include "app/update/update_feed.hpp"
#include "app/update/update_releases.hpp"
#include "nuvex-base/text/white_space.hpp"

// Self-update: its state file in the data folder, the channel's feed, and the installation of a
// release.
namespace nuvex::app::commands {

namespace {

struct SetUpdateConfigArgs {
  std::optional<std::string> channel;
  std::optional<std::string> stable_feed;
  std::optional<std::string> dev_feed;
};
constexpr auto json_record(std::type_identity<SetUpdateConfigArgs>) {
  using A = SetUpdateConfigArgs;
  return json::record<A>("SetUpdateConfigArgs", json::field("channel", &A::channel),
                         json::field("stableFeed", &A::stable_feed), json::field("devFeed", &A::dev_feed));
}

struct VersionArgs {
  std::optional<std::string> version;
};
constexpr auto json_record(std::type_identity<VersionArgs>) {
  return json::record<VersionArgs>("VersionArgs", json::field("version", &VersionArgs::version));
}

std::filesystem::path config_file(const CommandContext& c) { return update::update_config_path(c.core->data_dir()); }

update::RunningBuild running_build() {
  return update::RunningBuild{update::running_version(), update::detect_install_kind()};
}

Handled<records::UpdateConfigView> update_config(CommandContext& c, const NoArgs&) {
  update::UpdateConfig config = update::load_update_config(config_file(c));
  const update::RunningBuild running = running_build();
  return records::UpdateConfigView{.can_install = running.can_install,
                                   .channel = std::move(config.channel),
                                   .current = running.version,
                                   .dev_feed = std::move(config.dev_feed),
                                   .history = std::move(config.history),
                                   .last_error = std::move(config.last_error),
                                   .stable_feed = std::move(config.stable_feed)};
}

// A given feed is stored trimmed; a non-blank one must resolve first.
std::expected<void, std::string> take_feed(const std::optional<std::string>& given, std::string& stored) {
  if (!given) return {};
  const std::string_view trimmed = text::trim(*given);
  if (!trimmed.empty()) {
    if (auto feed = update::resolve_update_feed(trimmed); !feed) return std::unexpected(std::move(feed.error()));
  }
  stored = std::string(trimmed);
  return {};
}

// Channel, stable feed, developer feed, in that order; the first refusal saves nothing. A
// success clears the last installation error, whatever it carried.
Handled<NoValue> set_update_config(CommandContext& c, const SetUpdateConfigArgs& a) {
  const std::filesystem::path file = config_file(c);
  update::UpdateConfig config = update::load_update_config(file);
  if (a.channel) {
    if (*a.channel != update::kStableChannel && *a.channel != update::kDeveloperChannel) {
      return std::unexpected(std::string("Unknown update channel"));
    }
    config.channel = *a.channel;
  }
  if (auto taken = take_feed(a.stable_feed, config.stable_feed); !taken) return std::unexpected(std::move(taken.error()));
  if (auto taken = take_feed(a.dev_feed, config.dev_feed); !taken) return std::unexpected(std::move(taken.error()));
  config.last_error.reset();
  update::save_update_config(file, config);
  return NoValue{};
}

Handled<std::optional<records::UpdateInfo>> check_update(CommandContext& c, const NoArgs&) {
  return update::check_update(update::load_update_config(config_file(c)), running_build());
}

Handled<std::vector<records::UpdateInfo>> list_updates(CommandContext& c, const NoArgs&) {
  return update::list_updates(update::load_update_config(config_file(c)), running_build());
}

// Null once the package runs and the program is ending; the pages show any error as it is.
Handled<NoValue> install_update(CommandContext& c, const VersionArgs& a) {
  update::InstallSite site;
  site.core = c.core.get();
  site.running = running_build();
  site.host = &c.app.install_host();
  if (auto done = update::install_update(site, a.version); !done) return std::unexpected(std::move(done.error()));
  return NoValue{};
}

constexpr CommandDescriptor kUpdateCommands[] = {
    command<&set_update_config>("set_update_config", Runs::sync),
    command<&check_update>("check_update", Runs::async),
    command<&list_updates>("list_updates", Runs::async),
    command<&install_update>("install_update", Runs::async),
    command<&update_config>("update_config", Runs::sync),
};

}  // namespace

std::span<const CommandDescriptor> update_commands() { return kUpdateCommands; }

}  // namespace nuvex::app::commands
