#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "nuvex-native-host/registration/browser.hpp"

// The host program's arguments: host mode for a browser, or a registration command for a user.
namespace nuvex::native_host::cli {

namespace command {
struct HostMode {
  std::optional<std::string> caller;
};
struct Register {
  std::vector<registration::Browser> browsers;  // empty: all
  std::optional<std::filesystem::path> host_path;
  std::vector<std::string> chrome_ids;
  std::vector<std::string> firefox_ids;
  std::optional<std::filesystem::path> manifest_folder;
};
struct Unregister {
  std::vector<registration::Browser> browsers;
  std::optional<std::filesystem::path> manifest_folder;
};
struct Status {
  std::vector<registration::Browser> browsers;
  std::optional<std::filesystem::path> manifest_folder;
  std::optional<std::filesystem::path> host_path;
};
struct Help {};
struct Version {};
}  // namespace command

using Command = std::variant<command::HostMode, command::Register, command::Unregister, command::Status,
                             command::Help, command::Version>;

// The usage text: eleven lines, no line feed after the last.
extern const std::string_view kUsage;

// The first argument decides: none or empty, a "chrome-extension://" or "moz-extension://"
// origin (the caller), a "*.json" manifest path (the next argument is the caller), or any other
// word: host mode; "-h"/"help"/"--help", "-V"/"version"/"--version"; "register", "unregister",
// "status" with their options. A failure is its message.
std::expected<Command, std::string> parse_command_line(std::span<const std::string> args);

// Comma-separated names, trimmed, empty pieces skipped, duplicates dropped; "all" anywhere (any
// case) means all browsers: the empty list.
std::expected<std::vector<registration::Browser>, std::string> parse_browser_list(std::string_view value);

// One browser by its names ("chrome", "google-chrome", "cft", "msedge", "mozilla", ...), trimmed
// and lower-cased; "unknown browser: <name>" otherwise.
std::expected<registration::Browser, std::string> parse_browser(std::string_view name);

}  // namespace nuvex::native_host::cli
