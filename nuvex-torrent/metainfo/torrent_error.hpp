#pragma once

#include <optional>
#include <string>

namespace nuvex::torrent {

// A failure of the torrent session: the outer text and, where one was wrapped, its cause
// ("start torrent session: cannot listen").
struct TorrentError {
  std::string message;
  std::optional<std::string> cause;

  // "message" or "message: cause".
  std::string text() const { return cause ? message + ": " + *cause : message; }
  bool operator==(const TorrentError&) const = default;
};

inline TorrentError torrent_error(std::string message) { return TorrentError{std::move(message), std::nullopt}; }
inline TorrentError wrapped_error(std::string message, std::string cause) {
  return TorrentError{std::move(message), std::move(cause)};
}

}  // namespace nuvex::torrent
