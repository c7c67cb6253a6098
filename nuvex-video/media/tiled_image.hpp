#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <stop_token>

#include "nuvex-video/errors/video_error.hpp"
#include "nuvex-video/media/probe/media_file.hpp"

namespace nuvex::video::media {

// Owns a temporary file: deletes it (errors ignored) when it goes.
class TempFileGuard {
 public:
  explicit TempFileGuard(std::filesystem::path path) : path_(std::move(path)) {}
  TempFileGuard(TempFileGuard&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  TempFileGuard& operator=(TempFileGuard&& other) noexcept;
  TempFileGuard(const TempFileGuard&) = delete;
  TempFileGuard& operator=(const TempFileGuard&) = delete;
  ~TempFileGuard();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A tiled picture rendered once into a PNG: the record to work on and the PNG's guard.
struct FlattenedImage {
  MediaFile file;  // the given record with `path` the PNG and `tiled` false
  TempFileGuard guard;
};

// For a record of kind image with `tiled`: ffmpeg renders its first frame into a new
// "nuvex-photo-XXXXXX.png" (mkstemps, mode 0600) in `folder`, the user's private folder
// (VideoTools::temp_folder(), made 0700 and checked here), since a shared /tmp lets another user plant
// links. Anything else gives none and creates nothing. A failed or cancelled run deletes the PNG
// and gives the run's error; a folder that cannot be made safe, or a file that cannot be created,
// is Io (or Other with the refusal).
std::expected<std::optional<FlattenedImage>, errors::VideoError> flatten_tiled_image(
    const MediaFile& file, const std::filesystem::path& ffmpeg, std::stop_token cancel,
    const std::filesystem::path& folder);

}  // namespace nuvex::video::media
