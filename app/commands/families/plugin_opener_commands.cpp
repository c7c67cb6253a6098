#include "app/commands/families/common_args.hpp"
#include "app/commands/families/families.hpp"
#include "nuvex-base/url/url.hpp"

// Handing addresses and paths to the desktop: a web or mail address to the user's browser or
// mail program, a file to its default program, a file shown in its folder.
namespace nuvex::app::commands {

namespace {

constexpr std::string_view kRefusedAddressText = "only http, https and mailto addresses may be opened";

// Pages may open only web and mail addresses: anything else (file:, javascript:, a custom
// scheme that starts a program) is refused.
Handled<NoValue> open_url(CommandContext& c, const UrlArgs& a) {
  auto url = url::Url::parse(a.url);
  if (!url || (url->scheme() != "http" && url->scheme() != "https" && url->scheme() != "mailto")) {
    return std::unexpected(std::string(kRefusedAddressText));
  }
  c.app.opener().open_url(url->href());
  return NoValue{};
}

Handled<NoValue> plugin_open_path(CommandContext& c, const PathArgs& a) {
  if (auto opened = c.app.opener().open_path(a.path); !opened) return std::unexpected(opened.error());
  return NoValue{};
}

Handled<NoValue> reveal(CommandContext& c, const PathArgs& a) {
  if (auto shown = c.app.opener().reveal_path(a.path); !shown) return std::unexpected(shown.error());
  return NoValue{};
}

constexpr CommandDescriptor kPluginOpenerCommands[] = {
    command<&open_url>("plugin:opener|open_url", Runs::async, false),
    command<&plugin_open_path>("plugin:opener|open_path", Runs::async, false),
    command<&reveal>("plugin:opener|reveal", Runs::async, false),
};

}  // namespace

std::span<const CommandDescriptor> plugin_opener_commands() { return kPluginOpenerCommands; }

}  // namespace nuvex::app::commands
