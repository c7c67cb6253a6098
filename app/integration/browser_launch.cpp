#include "app/integration/browser_launch.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "app/integration/log_target.hpp"
#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/platform/inherited_fds.hpp"

extern char** environ;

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

bool executable_file(const std::filesystem::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

// Starts `program` with its streams on /dev/null in a new session; the process id.
std::expected<pid_t, int> spawn_detached_program(const std::filesystem::path& program) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  (void)platform::close_inherited_in_child(actions);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  std::string path = program.native();
  char* argv[] = {path.data(), nullptr};
  pid_t pid = 0;
  int error = ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return std::unexpected(error);
  return pid;
}

}  // namespace

std::span<const std::string_view> browser_programs(std::string_view id) {
  for (const auto& entry : kPrograms) {
    if (entry.id == id) return entry.programs;
  }
  return kChrome;
}

std::optional<std::filesystem::path> find_in_path(std::string_view name, const platform::Environment& env) {
  auto path = env.get("PATH");
  if (!path) return std::nullopt;
  std::string_view rest = *path;
  while (true) {
    auto colon = rest.find(':');
    auto entry = rest.substr(0, colon);
    if (!entry.empty()) {
      auto candidate = std::filesystem::path(entry) / name;
      if (executable_file(candidate)) return candidate;
    }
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
  auto pid = spawn_detached_program(*program);
  if (!pid) return std::unexpected(std::string(kFailure) + std::strerror(pid.error()));
  auto reaper = concurrency::spawn_detached("browser-reaper", kIntegrationTarget, [pid = *pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  });
  if (!reaper) log::warn(kIntegrationTarget, "browser process not reaped", {{"error", reaper.error().message}});
  return {};
}

}  // namespace nuvex::app::integration
