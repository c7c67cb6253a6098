/*
 * Turns a browser id into a program on $PATH and starts it. A constant table pairs each id with
 * program names in order of preference, and the launch and the presence test both read it, each
 * with its own answer for an unknown id. find_in_path does the search for both, so a browser
 * reported as present by browser_program_on_path is one that launch_browser can find under the
 * same environment.
 */
#include "app/integration/browser_launch.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "nuvex-base/platform/process/detached_start.hpp"

namespace nuvex::app::integration {
namespace {

constexpr std::string_view kFailure = "Could not start the browser: ";

struct BrowserPrograms {
  std::string_view id;
  std::span<const std::string_view> programs;
};

constexpr std::string_view kChrome[] = {"google-chrome-stable", "google-chrome"};
constexpr std::string_view kChromium[] = {"chromium", "chromium-browser"};
constexpr std::string_view kEdge[] = {"microsoft-edge-stable"};
constexpr std::string_view kBrave[] = {"brave-browser"};
constexpr std::string_view kVivaldi[] = {"vivaldi-stable"};
constexpr std::string_view kOpera[] = {"opera"};
constexpr std::string_view kFirefox[] = {"firefox", "firefox-esr"};
constexpr std::string_view kZen[] = {"zen"};
constexpr std::string_view kWaterfox[] = {"waterfox"};
constexpr std::string_view kHelium[] = {"helium"};

constexpr BrowserPrograms kPrograms[] = {
    {"chrome", kChrome}, {"chromium", kChromium}, {"edge", kEdge},       {"brave", kBrave},
    {"vivaldi", kVivaldi}, {"opera", kOpera},     {"firefox", kFirefox}, {"zen", kZen},
    {"waterfox", kWaterfox}, {"helium", kHelium},
};

// stat follows links, so a link to a program counts. The regular-file test is needed because a
// folder can pass X_OK too, where it means permission to enter.
bool executable_file(const std::filesystem::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

}  // namespace

std::span<const std::string_view> browser_programs(std::string_view id) {
  for (const auto& entry : kPrograms) {
    if (entry.id == id) return entry.programs;
  }
  return kChrome;
}

// Walks the table itself: through the Chrome fallback of browser_programs an unknown id would seem
// present wherever Chrome is installed.
bool browser_program_on_path(std::string_view id, const platform::Environment& env) {
  for (const auto& entry : kPrograms) {
    if (entry.id != id) continue;
    for (auto name : entry.programs) {
      if (find_in_path(name, env)) return true;
    }
  }
  return false;
}

std::optional<std::filesystem::path> find_in_path(std::string_view name, const platform::Environment& env) {
  auto path = env.get("PATH");
  if (!path) return std::nullopt;
  std::string_view rest = *path;
  while (true) {
    auto colon = rest.find(':');
    // "/usr/bin::/opt" gives "/usr/bin", "" and "/opt"; without a further colon substr takes the
    // whole rest.
    auto entry = rest.substr(0, colon);
    // An empty entry traditionally means the working folder; skipping it keeps the result
    // independent of where the program was started.
    if (!entry.empty()) {
      auto candidate = std::filesystem::path(entry) / name;
      if (executable_file(candidate)) return candidate;
    }
    // Tested after the lookup so that the last entry is searched too.
    if (colon == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(colon + 1);
  }
}

std::expected<void, std::string> launch_browser(std::string_view id, const platform::Environment& env) {
  std::optional<std::filesystem::path> program;
  for (auto name : browser_programs(id)) {
    if ((program = find_in_path(name, env))) break;
  }
  if (!program) return std::unexpected(std::string(kFailure) + std::string(id) + " is not installed");
  // Its streams on /dev/null, in a session of its own, reaped when it ends.
  auto started = platform::start_detached(platform::ProcessSpec{*program, {}, platform::ProcessGrouping::own_session});
  if (!started) return std::unexpected(std::string(kFailure) + std::strerror(started.error().error));
  return {};
}

}  // namespace nuvex::app::integration
