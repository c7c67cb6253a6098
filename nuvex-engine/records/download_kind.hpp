#pragma once

#include <cstdint>
#include <string_view>

namespace nuvex::engine::records {

// The kind of a download item: which job runs it. Stored as its name ("http", "ftp", "hls",
// "dash", "video", "torrent"). Used like an enum (`kind == DownloadKind::hls`, `switch (kind)`).
class DownloadKind {
 public:
  enum Value : std::uint8_t { http, ftp, hls, dash, video, torrent };

  constexpr DownloadKind() = default;
  constexpr DownloadKind(Value v) : value_(v) {}  // NOLINT(google-explicit-constructor)
  constexpr operator Value() const { return value_; }  // NOLINT(google-explicit-constructor)

  // The kind a link names by its text alone; never `video`, never fails. Case is ignored for
  // ASCII letters only and the link is not trimmed: "magnet:" in front, or a path (the text before
  // the first "?" or "#") ending in ".torrent", gives torrent; else "ftp://" or "ftps://" in front
  // gives ftp; else a path ending in ".m3u8" gives hls, in ".mpd" dash; anything else http.
  static DownloadKind from_url(std::string_view link);

  // The kind of a stored name, compared byte for byte; every unknown text gives http.
  static DownloadKind from_str(std::string_view name);

  std::string_view name() const;

 private:
  Value value_ = http;
};

}  // namespace nuvex::engine::records
