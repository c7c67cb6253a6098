#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <vector>

#include "nuvex-base/platform/process/spawn.hpp"
#include "nuvex-engine/zipdir/byte_source.hpp"
#include "nuvex-engine/zipdir/zip_entry.hpp"
#include "nuvex-video/errors/video_error.hpp"

namespace nuvex::video::media {

using errors::VideoError;

// A tool release's ZIP archive open for reading with the engine's one ZIP reader, its entries
// listed in directory order. The archive's I/O failures are `VideoError::Io`, every ZIP reading
// failure `VideoError::Archive` with the reader's text.
class ZipFile {
 public:
  static std::expected<ZipFile, VideoError> open(const std::filesystem::path& archive);

  const std::vector<engine::zipdir::ZipEntry>& entries() const { return entries_; }
  // Whether the entry's data can be opened: not encrypted, a known method, its local header there.
  std::expected<void, VideoError> check_entry(const engine::zipdir::ZipEntry& entry);
  // The entry's data, checked as it passes, written to `fd`.
  std::expected<void, VideoError> copy_entry(const engine::zipdir::ZipEntry& entry, int fd);

 private:
  ZipFile() = default;
  VideoError source_error() const;

  platform::Fd fd_;
  std::unique_ptr<engine::zipdir::FileSource> source_;
  std::vector<engine::zipdir::ZipEntry> entries_;
};

}  // namespace nuvex::video::media
