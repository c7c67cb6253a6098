#include "nuvex-video/media/tiled_image.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "nuvex-base/platform/private_folder.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-video/ffmpeg/base_args.hpp"
#include "nuvex-video/media/ffmpeg_in_span.hpp"

namespace nuvex::video::media {

namespace fs = std::filesystem;
using errors::VideoError;

TempFileGuard& TempFileGuard::operator=(TempFileGuard&& other) noexcept {
  if (this != &other) {
    TempFileGuard old(std::move(*this));
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

TempFileGuard::~TempFileGuard() {
  if (path_.empty()) return;
  std::error_code ignored;
  fs::remove(path_, ignored);
}

std::expected<std::optional<FlattenedImage>, VideoError> flatten_tiled_image(const MediaFile& file, const fs::path& ffmpeg,
                                                                             std::stop_token cancel, const fs::path& folder) {
  if (!file.tiled || file.kind != MediaKind::image) return std::optional<FlattenedImage>();
  if (auto safe = platform::open_private_folder(folder, "video temporary folder"); !safe) {
    return std::unexpected(VideoError::Other{std::move(safe.error())});
  }
  std::string name = (folder / "nuvex-photo-XXXXXX.png").string();
  const int fd = ::mkstemps(name.data(), 4);
  if (fd < 0) return std::unexpected(VideoError::io(errno));
  ::close(fd);
  TempFileGuard guard{fs::path(name)};

  std::vector<std::string> args(ffmpeg::FFMPEG_BASE_ARGS.begin(), ffmpeg::FFMPEG_BASE_ARGS.end());
  args.emplace_back("-i");
  args.push_back(text::to_valid_utf8(file.path.string()));
  for (const std::string_view a : {"-frames:v", "1", "-update", "1", "-c:v", "png", "-compression_level", "1", "-f", "image2"})
    args.emplace_back(a);
  args.push_back(text::to_valid_utf8(guard.path().string()));
  if (auto run = run_ffmpeg_in_span(std::nullopt, ffmpeg, std::move(args), [](const SpanReport&) {}, cancel, Span{0, 0}, false);
      !run) {
    return std::unexpected(std::move(run.error()));  // the guard deletes the PNG
  }
  MediaFile flat = file;
  flat.path = guard.path();
  flat.tiled = false;
  return std::optional<FlattenedImage>(FlattenedImage{std::move(flat), std::move(guard)});
}

}  // namespace nuvex::video::media
