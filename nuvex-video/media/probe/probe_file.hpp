#pragma once

#include <expected>
#include <filesystem>
#include <stop_token>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-video/errors/video_error.hpp"
#include "nuvex-video/media/probe/media_file.hpp"

namespace nuvex::video::media {

// One path to one record, with the ffprobe program given:
// - a folder (a real one: a symbolic link is no folder) gives `folder` true, `ext` empty and the
//   total size of its files; no ffprobe run;
// - a path whose extension is no media extension gives the basic record with its length;
// - otherwise ffprobe's report read by parse_ffprobe_json (a JPEG with its EXIF orientation);
//   a failed run gives the basic record with the extension's kind and the classified problem
//   (`failed` as `heic` for heic and heif, else `unreadable`).
// Only a failure to read the path's metadata is an error (Io). Blocking; ffprobe's limit runs on
// `clock`.
std::expected<MediaFile, errors::VideoError> probe_file(const std::filesystem::path& ffprobe,
                                                        const std::filesystem::path& path, std::stop_token stop = {},
                                                        const concurrency::Clock& clock = concurrency::steady_clock());

}  // namespace nuvex::video::media
