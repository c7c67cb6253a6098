#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace nuvex::engine::storage {

// A failed stamp: the system's code (std::errc::invalid_argument for a text that is not a time
// stamp) and the text to log.
struct TimestampError {
  std::error_code code;
  std::string message;
};

// Reads a server time stamp: an RFC 2822 date and time with its zone (the form of HTTP
// Last-Modified headers), or "YYYY-MM-DD HH:MM:SS" / "YYYY-MM-DDTHH:MM:SS" taken as UTC. White
// space around the text is ignored; none when the text is none of these.
std::optional<std::chrono::sys_seconds> parse_server_timestamp(std::string_view text);

// Sets the modification time of an existing file to the server's time stamp; the access time is
// left alone. The file is opened for writing (never created or truncated), as the stamp needs.
std::expected<void, TimestampError> apply_server_timestamp(const std::filesystem::path& file,
                                                           std::string_view timestamp);

}  // namespace nuvex::engine::storage
