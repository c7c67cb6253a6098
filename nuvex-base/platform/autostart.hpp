#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "nuvex-base/platform/environment.hpp"

// Launch at log-on: the desktop's autostart entry $XDG_CONFIG_HOME/autostart/vandu.desktop, which
// starts the program in the background.
namespace nuvex::platform {

// The entry's text for a program: `Exec=` the absolute program path quoted by the Desktop Entry
// rules, then "--background". Refused for a path that is not absolute or holds a control character,
// which an `Exec=` line cannot carry.
std::expected<std::string, std::string> autostart_entry_text(const std::filesystem::path& program);

// `Exec=` value for one program path (quoted, reserved characters escaped, `%` doubled, then the
// file's own escaping of backslashes).
std::string desktop_exec_quote(const std::string& program);

class Autostart {
 public:
  // `file` is the entry; `program` what it starts.
  Autostart(std::filesystem::path file, std::filesystem::path program)
      : file_(std::move(file)), program_(std::move(program)) {}

  // The entry of the user of `env` for the running program (/proc/self/exe).
  static Autostart for_user(const Environment& env);

  const std::filesystem::path& file() const { return file_; }

  // Writes the entry (a temporary sibling renamed into place; the folder made when missing).
  std::expected<void, std::string> enable() const;
  // Removes the entry; an entry that is not there is success.
  std::expected<void, std::string> disable() const;
  // The entry exists and does not say `Hidden=true`.
  bool is_enabled() const;

 private:
  std::filesystem::path file_;
  std::filesystem::path program_;
};

// $XDG_CONFIG_HOME/autostart/vandu.desktop (config_home's rule).
std::filesystem::path autostart_file(const Environment& env);

}  // namespace nuvex::platform
