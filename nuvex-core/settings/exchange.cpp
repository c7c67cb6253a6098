#include "nuvex-core/settings/exchange.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "nuvex-base/log/logger.hpp"

namespace nuvex::core::settings {
namespace {

constexpr std::string_view kTarget = "nuvex_core::settings";

std::string errno_text(std::string_view what, const std::filesystem::path& path) {
  return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Keeps the current value of a field that names a program, logging when the file wanted another.
void keep_program_field(std::string_view key, std::string& imported, const std::string& current) {
  if (imported == current) return;
  log::info(kTarget, "import left a program setting unchanged; change it on the settings pages", {{"field", key}});
  imported = current;
}

}  // namespace

Settings masked_copy(const Settings& settings) {
  Settings copy = settings;
  copy.proxy.password.clear();
  if (!copy.hugging_face.token.empty()) copy.hugging_face.token = std::string(kTokenMask);
  return copy;
}

json::Result<std::string> export_text(const Settings& settings) { return masked_copy(settings).serialize_pretty(); }

std::expected<void, std::string> write_export_file(const std::filesystem::path& path, std::string_view text) {
  auto temp = path;
  temp += ".vandu-" + std::to_string(::getpid()) + ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return std::unexpected(errno_text("cannot create", temp));
  bool ok = write_all(fd, text) && ::fsync(fd) == 0;
  int write_errno = errno;
  ok = (::close(fd) == 0) && ok;
  if (!ok) {
    ::unlink(temp.c_str());
    errno = write_errno;
    return std::unexpected(errno_text("cannot write", path));
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    int rename_errno = errno;
    ::unlink(temp.c_str());
    errno = rename_errno;
    return std::unexpected(errno_text("cannot write", path));
  }
  auto folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
  if (int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

json::Result<json::Value> import_patch(const Settings& current, std::string_view file_text,
                                       const DownloadDirSource& source) {
  auto imported = Settings::from_text(file_text, source);
  if (!imported) return std::unexpected(imported.error());
  if (imported->proxy.password.empty()) imported->proxy.password = current.proxy.password;
  if (imported->hugging_face.token.empty() || imported->hugging_face.token == kTokenMask) {
    imported->hugging_face.token = current.hugging_face.token;
  }
  keep_program_field("antivirus.command", imported->antivirus.command, current.antivirus.command);
  keep_program_field("antivirus.args", imported->antivirus.args, current.antivirus.args);
  keep_program_field("video.ytdlpPath", imported->video.ytdlp_path, current.video.ytdlp_path);
  keep_program_field("video.ffmpegPath", imported->video.ffmpeg_path, current.video.ffmpeg_path);
  return imported->to_value();
}

}  // namespace nuvex::core::settings
