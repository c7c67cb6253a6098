#include "nuvex-native-host/cli/command_line.hpp"

#include <algorithm>

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-base/text/white_space.hpp"

namespace nuvex::native_host::cli {
namespace {

using registration::Browser;

struct BrowserName {
  std::string_view name;
  Browser browser;
};

constexpr BrowserName kBrowserNames[] = {
    {"chrome", Browser::Chrome},     {"google-chrome", Browser::Chrome},  {"chrome-for-testing", Browser::ChromeForTesting},
    {"cft", Browser::ChromeForTesting}, {"chromium", Browser::Chromium}, {"edge", Browser::Edge},
    {"msedge", Browser::Edge},       {"microsoft-edge", Browser::Edge},   {"brave", Browser::Brave},
    {"vivaldi", Browser::Vivaldi},   {"opera", Browser::Opera},           {"helium", Browser::Helium},
    {"firefox", Browser::Firefox},   {"mozilla", Browser::Firefox},       {"zen", Browser::Zen},
    {"zen-browser", Browser::Zen},   {"waterfox", Browser::Waterfox},     {"waterfox-g", Browser::Waterfox},
};

// The options every command accepts.
struct Options {
  std::vector<Browser> browsers;
  std::optional<std::filesystem::path> host_path;
  std::optional<std::filesystem::path> manifest_folder;
  std::vector<std::string> chrome_ids;
  std::vector<std::string> firefox_ids;
};

std::expected<Options, std::string> parse_options(std::span<const std::string> args) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;
    if (auto eq = name.find('=', 2); name.starts_with("--") && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    bool known = name == "--browsers" || name == "--browser" || name == "--host-path" || name == "--manifest-dir" ||
                 name == "--extension-id-chrome" || name == "--extension-id-firefox";
    if (!known) return std::unexpected("unknown argument: " + name);
    if (!value) {
      if (i + 1 >= args.size()) return std::unexpected("missing value for " + name);
      value = args[++i];
    }
    if (name == "--browsers" || name == "--browser") {
      auto browsers = parse_browser_list(*value);
      if (!browsers) return std::unexpected(browsers.error());
      options.browsers = std::move(*browsers);
    } else if (name == "--host-path") {
      options.host_path = std::filesystem::path(*value);
    } else if (name == "--manifest-dir") {
      options.manifest_folder = std::filesystem::path(*value);
    } else if (name == "--extension-id-chrome") {
      options.chrome_ids.push_back(*value);
    } else {
      options.firefox_ids.push_back(*value);
    }
  }
  return options;
}

}  // namespace

const std::string_view kUsage =
    "vandu-native-host \xE2\x80\x94 VANDU browser integration bridge\n"
    "\n"
    "USAGE (normally started by the browser through native messaging):\n"
    "  vandu-native-host register   [--browsers all|chrome,edge,...] [--extension-id-chrome <id>]...\n"
    "                               [--extension-id-firefox <id>]... [--manifest-dir <dir>] [--host-path <exe>]\n"
    "  vandu-native-host unregister [--browsers all|...] [--manifest-dir <dir>]\n"
    "  vandu-native-host status     [--browsers all|...] [--manifest-dir <dir>] [--host-path <exe>]\n"
    "  vandu-native-host --version | --help\n"
    "\n"
    "Browsers: chrome, chromium, edge, brave, vivaldi, opera, chrome-for-testing, firefox, zen, waterfox, all.\n"
    "`status` prints a JSON array of per-browser registration states.";

std::expected<Browser, std::string> parse_browser(std::string_view name) {
  auto key = text::ascii_lower(text::trim(name));
  for (const auto& entry : kBrowserNames) {
    if (entry.name == key) return entry.browser;
  }
  return std::unexpected("unknown browser: " + key);
}

std::expected<std::vector<Browser>, std::string> parse_browser_list(std::string_view value) {
  std::vector<Browser> browsers;
  for (;;) {
    auto comma = value.find(',');
    auto piece = text::trim(value.substr(0, comma));
    if (!piece.empty()) {
      if (text::ascii_iequal(piece, "all")) return std::vector<Browser>{};
      auto browser = parse_browser(piece);
      if (!browser) return std::unexpected(browser.error());
      if (std::ranges::find(browsers, *browser) == browsers.end()) browsers.push_back(*browser);
    }
    if (comma == std::string_view::npos) return browsers;
    value.remove_prefix(comma + 1);
  }
}

std::expected<Command, std::string> parse_command_line(std::span<const std::string> args) {
  if (args.empty() || args[0].empty()) return command::HostMode{};
  const auto& first = args[0];
  if (first == "-h" || first == "help" || first == "--help") return command::Help{};
  if (first == "-V" || first == "version" || first == "--version") return command::Version{};
  if (first == "register" || first == "unregister" || first == "status") {
    auto options = parse_options(args.subspan(1));
    if (!options) return std::unexpected(options.error());
    if (first == "register") {
      return command::Register{std::move(options->browsers), std::move(options->host_path),
                               std::move(options->chrome_ids), std::move(options->firefox_ids),
                               std::move(options->manifest_folder)};
    }
    if (first == "unregister") return command::Unregister{std::move(options->browsers), std::move(options->manifest_folder)};
    return command::Status{std::move(options->browsers), std::move(options->manifest_folder),
                           std::move(options->host_path)};
  }
  if (first.starts_with("chrome-extension://") || first.starts_with("moz-extension://")) return command::HostMode{first};
  if (first.size() >= 5 && text::ascii_iequal(std::string_view(first).substr(first.size() - 5), ".json")) {
    if (args.size() > 1) return command::HostMode{args[1]};
    return command::HostMode{};
  }
  return command::HostMode{};
}

}  // namespace nuvex::native_host::cli
