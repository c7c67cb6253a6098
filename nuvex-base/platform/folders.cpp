/*
 * Works out the user's folders from an Environment, touching the disk just to read user-dirs.dirs.
 * The XDG lookups share one rule: an absolute variable wins, else a fixed path under the home
 * folder, else an empty path when no home is known. The download folder builds on them, since its
 * config file is found through config_home, and it tries candidates in turn until one is usable.
 */
#include "nuvex-base/platform/folders.hpp"

#include <fstream>
#include <optional>
#include <string>

#include "nuvex-base/text/utf8.hpp"

namespace nuvex::platform {
namespace {

std::filesystem::path xdg_home(const Environment& env, const char* variable, const char* fallback) {
  // A relative value counts as unset: XDG_DATA_HOME=data leads to ~/.local/share.
  if (auto value = env.get(variable); value && !value->empty() && value->front() == '/') return *value;
  auto home = home_dir(env);
  if (home.empty()) return {};
  return home / fallback;
}

// The value of XDG_DOWNLOAD_DIR in user-dirs.dirs: a quoted path that is absolute or starts with
// "$HOME/".
std::optional<std::filesystem::path> user_dirs_download(const Environment& env) {
  auto config = config_home(env);
  if (config.empty()) return std::nullopt;
  std::ifstream in(config / "user-dirs.dirs");
  std::string line;
  std::optional<std::filesystem::path> found;
  while (std::getline(in, line)) {
    std::string_view l(line);
    while (!l.empty() && (l.front() == ' ' || l.front() == '\t')) l.remove_prefix(1);
    constexpr std::string_view key = "XDG_DOWNLOAD_DIR=";
    if (!l.starts_with(key)) continue;
    l.remove_prefix(key.size());
    if (l.size() < 2 || l.front() != '"') continue;
    auto close = l.find('"', 1);
    if (close == std::string_view::npos) continue;
    // The quotes are dropped: for "/srv/dl" the closing quote is at index 8, so seven characters
    // from index 1 are kept.
    std::string_view value = l.substr(1, close - 1);
    std::string path;
    if (value.starts_with("$HOME")) {
      auto home = home_dir(env);
      if (home.empty()) continue;
      std::string_view rest = value.substr(5);
      // With "$HOME" cut off, the rest must be empty or start with a slash: $HOME/dl gives /dl,
      // while $HOMEX/dl gives X/dl and the line is skipped.
      if (!rest.empty() && rest.front() != '/') continue;
      path = home.string() + std::string(rest);
    } else if (value.starts_with("/")) {
      path = std::string(value);
    } else {
      continue;
    }
    std::string unescaped;
    for (std::size_t i = 0; i < path.size(); ++i) {
      if (path[i] == '\\' && i + 1 < path.size()) ++i;
      unescaped.push_back(path[i]);
    }
    found = std::filesystem::path(unescaped);  // the last entry wins, as in the shell
  }
  return found;
}

bool usable(const std::filesystem::path& p) { return !p.empty() && text::is_valid_utf8(p.native()); }

}  // namespace

std::filesystem::path home_dir(const Environment& env) {
  if (auto home = env.get("HOME"); home && !home->empty()) return *home;
  if (auto home = env.account_home()) return *home;
  return {};
}

std::filesystem::path data_home(const Environment& env) { return xdg_home(env, "XDG_DATA_HOME", ".local/share"); }
std::filesystem::path state_home(const Environment& env) { return xdg_home(env, "XDG_STATE_HOME", ".local/state"); }
std::filesystem::path config_home(const Environment& env) { return xdg_home(env, "XDG_CONFIG_HOME", ".config"); }

std::filesystem::path default_download_dir(const Environment& env) {
  if (auto dir = user_dirs_download(env); dir && usable(*dir)) return *dir;
  // Asks for HOME itself instead of home_dir(), which would fall back to the account's home and so
  // add "Downloads" to it; that folder is used bare below.
  if (auto home = env.get("HOME"); home && usable(*home)) return std::filesystem::path(*home) / "Downloads";
  if (auto profile = env.account_home(); profile && usable(*profile)) return *profile;
  return ".";
}

}  // namespace nuvex::platform
