#pragma once

#include <expected>
#include <filesystem>
#include <stop_token>
#include <string>
#include <string_view>
#include <system_error>

#include "nuvex-engine/http/client/http_client.hpp"
#include "nuvex-video/errors/video_error.hpp"
#include "nuvex-video/tools/tool_progress.hpp"

namespace nuvex::video::releases {

using errors::VideoError;

// Streams one release file from `url` (the `download` client) into `dest`, whose folder must
// exist, hashing it as it arrives and reporting progress (`VerifiedFile`). The file is kept only
// when its SHA-256 equals `expected` (same length, ASCII case ignored, nothing trimmed); it is
// then made executable (0755), ready for the caller to move into place. Results:
//   - request failed, no head, address not usable: `VideoError::Http`, no file touched;
//   - status outside 200..299: `VideoError::HttpStatus` {status, url as given}, no file touched;
//   - `dest` cannot be created: `VideoError::Io`;
//   - body cut or unreadable: `VideoError::Http`; write, flush or close failed: `VideoError::Io`;
//     digest differs: `VideoError::ChecksumMismatch` {the url's last part, expected, actual}; the
//     file is removed in all three;
//   - a stop on `stop`: `VideoError::Cancelled`, the partial file left for the start-up clean-up.
// `progress` must outlive the call.
std::expected<void, VideoError> download_verified(const engine::http::HttpClient& client, std::string_view url,
                                                  const std::filesystem::path& dest, std::string_view expected,
                                                  tools::ToolKind tool, const tools::ToolProgressSink& progress,
                                                  std::stop_token stop = {});

// The SHA-256 of a file on disk as 64 lower-case hexadecimal digits (1 MiB reads), or the
// system's error of opening or reading it. Blocking.
std::expected<std::string, std::error_code> file_sha256(const std::filesystem::path& path);

}  // namespace nuvex::video::releases
