#include "nuvex-core/capture/kept_torrent_file.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "nuvex-base/platform/random_id.hpp"
#include "nuvex-base/text/ascii.hpp"
#include "nuvex-engine/naming/sanitize.hpp"

namespace nuvex::core::capture {

namespace fs = std::filesystem;

namespace {

// Tries to make a fresh name when the random prefix is taken already.
constexpr int kNameAttempts = 8;

std::string system_error(std::string_view what, const fs::path& path, int code) {
  return fmt::format("{} {}: {}", what, path.string(), std::strerror(code));
}

// Closes a descriptor on every road out.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Opens the folder, making it first when missing, and checks that it is the user's own.
std::expected<int, std::string> open_private_folder(const fs::path& folder) {
  std::error_code ec;
  if (folder.has_parent_path()) fs::create_directories(folder.parent_path(), ec);
  if (ec) return std::unexpected(fmt::format("create {}: {}", folder.parent_path().string(), ec.message()));
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(system_error("create", folder, errno));
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP || errno == ENOTDIR) {
      return std::unexpected(fmt::format("refusing torrent folder {}: not a folder of its own (a link?)", folder.string()));
    }
    return std::unexpected(system_error("open", folder, errno));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int code = errno;
    ::close(fd);
    return std::unexpected(system_error("stat", folder, code));
  }
  if (st.st_uid != ::geteuid()) {
    ::close(fd);
    return std::unexpected(fmt::format("refusing torrent folder {}: owned by another user", folder.string()));
  }
  if ((st.st_mode & 077) != 0) {
    ::close(fd);
    return std::unexpected(fmt::format("refusing torrent folder {}: open to other users", folder.string()));
  }
  return fd;
}

std::string torrent_name(std::string_view name) {
  std::string safe = engine::naming::sanitize_file_name(name);
  if (!text::ascii_lower(safe).ends_with(".torrent")) safe += ".torrent";
  return safe;
}

}  // namespace

fs::path kept_torrent_folder(const platform::Environment& env) {
  if (auto runtime = env.get("XDG_RUNTIME_DIR"); runtime && !runtime->empty()) return fs::path(*runtime) / "vandu-torrents";
  auto tmp = env.get("TMPDIR");
  const fs::path base = tmp && !tmp->empty() ? fs::path(*tmp) : fs::path("/tmp");
  return base / fmt::format("vandu-torrents-{}", ::geteuid());
}

std::expected<fs::path, std::string> keep_torrent_file(std::string_view name, std::span<const std::uint8_t> bytes,
                                                       const platform::Environment& env) {
  const fs::path folder = kept_torrent_folder(env);
  auto opened = open_private_folder(folder);
  if (!opened) return std::unexpected(opened.error());
  Fd dir{*opened};
  const std::string base = torrent_name(name);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string file_name = platform::new_uuid().substr(0, 8) + "-" + base;
    Fd file{::openat(dir.fd, file_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)};
    if (file.fd < 0) {
      if (errno == EEXIST) continue;
      return std::unexpected(system_error("create", folder / file_name, errno));
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
      const ssize_t n = ::write(file.fd, bytes.data() + written, bytes.size() - written);
      if (n < 0) {
        if (errno == EINTR) continue;
        return std::unexpected(system_error("write", folder / file_name, errno));
      }
      written += static_cast<std::size_t>(n);
    }
    return folder / file_name;
  }
  return std::unexpected(fmt::format("create a file in {}: every name tried is taken", folder.string()));
}

std::expected<fs::path, std::string> keep_torrent_file(std::string_view name, std::span<const std::uint8_t> bytes) {
  return keep_torrent_file(name, bytes, platform::ProcessEnvironment{});
}

}  // namespace nuvex::core::capture
