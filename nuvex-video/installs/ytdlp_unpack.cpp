/*
 * Turns a downloaded yt-dlp ZIP into a folder of its own and records it as the current build.
 * install_ytdlp picks a free name, has unpack_all check and write the entries under a staging
 * folder, and renames that folder into place once the layout is accepted. Only then does
 * write_record replace yt-dlp.json, and pruning comes last. This order matters: the record never
 * names a folder that is not yet there, and older builds are kept until the new record stands.
 */
#include "nuvex-video/installs/ytdlp_unpack.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include "nuvex-base/platform/process/spawn.hpp"
#include "nuvex-base/text/ascii.hpp"
#include "nuvex-engine/zipdir/entry_name.hpp"
#include "nuvex-video/media/zip_file.hpp"
#include "nuvex-video/tools/install_record.hpp"
#include "nuvex-video/tools/leftovers.hpp"
#include "nuvex-video/tools/safe_name.hpp"
#include "nuvex-video/tools/staging_path.hpp"

namespace nuvex::video::installs {
namespace {

namespace ez = engine::zipdir;
namespace fs = std::filesystem;

using Unpacked = std::expected<void, VideoError>;

VideoError archive_error(std::string text) { return VideoError::Archive{std::move(text)}; }
VideoError io_error(std::error_code error) { return VideoError::Io{error}; }

// The first of base, base-1, base-2, ... that names nothing in the tools folder.
std::string free_folder_name(const fs::path& tools_dir, const std::string& base) {
  std::string name = base;
  for (unsigned n = 1;; ++n) {
    struct stat info {};
    // With base "b", and "b" and "b-1" both taken, the result is "b-2". lstat doesn't follow
    // links, so a dangling symbolic link also counts as taken.
    if (::lstat((tools_dir / name).c_str(), &info) != 0) return name;
    name = base + "-" + std::to_string(n);
  }
}

// The entry's data into `target` (created or truncated) with its rwx bits, flushed and closed.
Unpacked write_file(media::ZipFile& zip, const ez::ZipEntry& entry, const fs::path& target) {
  std::error_code error;
  // An archive may list a file without an entry for its folder, or before it, so the parents are
  // created here as well.
  fs::create_directories(target.parent_path(), error);
  if (error) return std::unexpected(io_error(error));
  // The mask drops file type, setuid, setgid and sticky bits: 0104755 becomes 0755. An entry
  // without a Unix mode gets 0644.
  const std::uint32_t mode = ez::unix_mode(entry).value_or(0644) & 0777;
  // O_NOFOLLOW makes the open fail if the last part of the path is a symbolic link. The file stays
  // private to its owner until its contents are complete.
  platform::Fd file(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!file) return std::unexpected(VideoError::io(errno));
  if (auto copied = zip.copy_entry(entry, file.get()); !copied) return std::unexpected(std::move(copied.error()));
  // fchmod sets the exact bits, whereas a mode given to open would be cut down by the umask.
  if (::fchmod(file.get(), static_cast<mode_t>(mode)) != 0) return std::unexpected(VideoError::io(errno));
  if (::fsync(file.get()) != 0) return std::unexpected(VideoError::io(errno));
  // release() gives up ownership first, so the destructor doesn't close the descriptor again, and
  // an error that shows up only at close is still returned.
  if (::close(file.release()) != 0) return std::unexpected(VideoError::io(errno));
  return {};
}

// Every entry into the staging folder; the top-level file names in archive order.
std::expected<std::vector<std::string>, VideoError> unpack_all(const fs::path& archive, const fs::path& staging) {
  auto zip = media::ZipFile::open(archive);
  if (!zip) return std::unexpected(std::move(zip.error()));
  std::error_code error;
  fs::create_directories(staging, error);
  if (error) return std::unexpected(io_error(error));
  std::vector<std::string> top_level;
  for (const ez::ZipEntry& entry : zip->entries()) {
    // Each entry is checked just before it is written, so a bad one can leave earlier files
    // behind; install_ytdlp removes the whole staging folder in that case.
    if (auto readable = zip->check_entry(entry); !readable) return std::unexpected(std::move(readable.error()));
    // Errors name the entry as stored (decoded), not as listed: "/abs" stays "/abs".
    const std::optional<std::string> inside = ez::enclosed_name(entry);
    // An empty name is accepted for a folder, where it means the staging folder itself, but a file
    // needs a name.
    if (!inside || (inside->empty() && !ez::is_folder(entry))) {
      return std::unexpected(archive_error("unsafe path in archive: " + ez::decode_stored_name(entry.stored_name, entry.flags)));
    }
    if (ez::is_symlink(entry)) {
      return std::unexpected(archive_error("symbolic link in archive: " + ez::decode_stored_name(entry.stored_name, entry.flags)));
    }
    const fs::path target = staging / *inside;
    if (ez::is_folder(entry)) {
      fs::create_directories(target, error);
      if (error) return std::unexpected(io_error(error));
      continue;
    }
    if (auto written = write_file(*zip, entry, target); !written) return std::unexpected(std::move(written.error()));
    // Names with a slash lie in a subfolder and are not counted: "yt-dlp_x" is added, "lib/a.so"
    // is not. A file name stored twice is added twice, so it fails the one-file rule in
    // install_ytdlp.
    if (inside->find('/') == std::string::npos) top_level.push_back(*inside);
  }
  return top_level;
}

// Writes the text to a staging file and renames it over the record, so a reader finds either the
// old record or the new one, never half of one.
Unpacked write_record(const fs::path& tools_dir, const tools::YtDlpInstall& record) {
  const fs::path staged = tools::staging_path(tools_dir, "yt-dlp.json");
  const std::string text = tools::install_record_text(record);
  platform::Fd file(::open(staged.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!file) return std::unexpected(VideoError::io(errno));
  const ssize_t wrote = ::write(file.get(), text.data(), text.size());
  // A short write sets no errno, so it is reported as EIO.
  if (wrote != static_cast<ssize_t>(text.size())) return std::unexpected(VideoError::io(wrote < 0 ? errno : EIO));
  if (::close(file.release()) != 0) return std::unexpected(VideoError::io(errno));
  if (::rename(staged.c_str(), (tools_dir / "yt-dlp.json").c_str()) != 0) {
    // Saved first because unlink may overwrite errno.
    const int failed = errno;
    ::unlink(staged.c_str());
    return std::unexpected(VideoError::io(failed));
  }
  return {};
}

}  // namespace

std::string bracket_list(const std::vector<std::string>& names) {
  std::string out = "[";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    out += '"';
    for (char c : names[i]) {
      // The name a"b comes out as "a\"b"; an empty list gives [].
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  }
  return out + "]";
}

std::expected<fs::path, VideoError> install_ytdlp(const fs::path& archive, const fs::path& tools_dir, std::string_view tag,
                                                  std::string_view sha256) {
  const std::string name = free_folder_name(tools_dir, tools::safe_name("yt-dlp-" + std::string(tag)));
  const fs::path staging = tools::staging_path(tools_dir, name);
  const fs::path folder = tools_dir / name;
  // The steps that can fail before the folder is in place run inside one lambda, so a single
  // cleanup below serves them all.
  auto placed = [&]() -> std::expected<std::string, VideoError> {
    auto top_level = unpack_all(archive, staging);
    if (!top_level) return std::unexpected(std::move(top_level.error()));
    if (top_level->size() != 1 || !top_level->front().starts_with("yt-dlp")) {
      return std::unexpected(archive_error("unexpected yt-dlp archive layout: " + bracket_list(*top_level)));
    }
    std::string exe = top_level->front();
    // Done while still in staging, so the folder appears under its final name with the program
    // already executable.
    if (::chmod((staging / exe).c_str(), 0755) != 0) return std::unexpected(VideoError::io(errno));
    if (::rename(staging.c_str(), folder.c_str()) != 0) return std::unexpected(VideoError::io(errno));
    return exe;
  }();
  if (!placed) {
    std::error_code ignored;
    // The error code overload keeps a failed cleanup from throwing and hiding the error that
    // caused it; a staging folder that was never created is no error.
    fs::remove_all(staging, ignored);
    return std::unexpected(std::move(placed.error()));
  }
  const tools::YtDlpInstall record{.dir = name, .exe = *placed, .sha256 = text::ascii_lower(sha256), .tag = std::string(tag)};
  // Returning here skips the pruning, so a failed record write removes no older build.
  if (auto written = write_record(tools_dir, record); !written) return std::unexpected(std::move(written.error()));
  tools::prune_old_ytdlp_installs(tools_dir);
  return folder / *placed;
}

}  // namespace nuvex::video::installs
