#pragma once

#include <array>
#include <expected>
#include <filesystem>
#include <stop_token>
#include <string_view>
#include <vector>

#include "nuvex-video/errors/video_error.hpp"
#include "nuvex-video/media/ffmpeg_in_span.hpp"
#include "nuvex-video/media/media_outcome.hpp"

// The ZIP packing of the tools window: the dropped files and folders in one archive.
namespace nuvex::video::media {

// Extensions (lower case) whose files are stored as they are: compressing them again gains
// nothing. Every other file, and a file without an extension, is deflated.
inline constexpr std::array<std::string_view, 37> PACK_STORED_EXTENSIONS = {
    "jpg", "jpeg", "png", "gif", "webp", "heic", "heif", "avif", "mp3", "m4a", "aac", "ogg", "opus",
    "flac", "mp4", "m4v", "mkv", "webm", "mov", "avi", "zip", "7z", "rar", "gz", "xz", "zst",
    "bz2", "tgz", "docx", "xlsx", "pptx", "epub", "odt", "apk", "jar", "dmg", "msi"};

// Whether an entry of this name is stored rather than deflated.
bool stored_in_pack(std::string_view entry_name);

// Packs the entries of collect_pack_entries into temp_sibling_path(output) ("photos.nuvextmp.zip")
// and moves it to the first free name at `output` (free_sibling_path). Entries whose file is that
// temporary, a temporary libzip left beside it, or `output` itself are left out, so an archive
// never packs itself. Each entry keeps its file's last write time (local time, as an MS-DOS time);
// files of 4294967295 bytes or more are large (ZIP64) entries. `progress` gets the fraction of the
// bytes copied so far (not clamped: a file that grows passes 1) after every 256 KiB chunk, retrying
// false; the cancel is checked before every chunk. A source that cannot be opened or read is Io,
// libzip's refusals Archive, the cancel Cancelled: in each case the temporary is gone and no
// archive is left. A failed final move keeps the temporary (Io). Blocking.
std::expected<MediaOutcome, errors::VideoError> pack_zip(const std::vector<std::filesystem::path>& inputs,
                                                         const std::filesystem::path& output,
                                                         const SpanCallback& progress, std::stop_token cancel);

}  // namespace nuvex::video::media
