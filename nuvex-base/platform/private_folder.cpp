#include "nuvex-base/platform/private_folder.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

namespace nuvex::platform {

namespace fs = std::filesystem;

namespace {

std::string system_error(std::string_view what, const fs::path& path, int code) {
  return fmt::format("{} {}: {}", what, path.string(), std::strerror(code));
}

}  // namespace

fs::path user_private_folder(const Environment& env, std::string_view name) {
  if (auto runtime = env.get("XDG_RUNTIME_DIR"); runtime && !runtime->empty()) return fs::path(*runtime) / name;
  auto tmp = env.get("TMPDIR");
  const fs::path base = tmp && !tmp->empty() ? fs::path(*tmp) : fs::path("/tmp");
  return base / fmt::format("{}-{}", name, ::geteuid());
}

std::expected<int, std::string> open_private_folder(const fs::path& folder, std::string_view what) {
  std::error_code ec;
  if (folder.has_parent_path()) fs::create_directories(folder.parent_path(), ec);
  if (ec) return std::unexpected(fmt::format("create {}: {}", folder.parent_path().string(), ec.message()));
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(system_error("create", folder, errno));
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP || errno == ENOTDIR) {
      return std::unexpected(fmt::format("refusing {} {}: not a folder of its own (a link?)", what, folder.string()));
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
    return std::unexpected(fmt::format("refusing {} {}: owned by another user", what, folder.string()));
  }
  if ((st.st_mode & 077) != 0) {
    ::close(fd);
    return std::unexpected(fmt::format("refusing {} {}: open to other users", what, folder.string()));
  }
  return fd;
}

std::expected<void, std::string> ensure_private_folder(const fs::path& folder, std::string_view what) {
  auto fd = open_private_folder(folder, what);
  if (!fd) return std::unexpected(std::move(fd.error()));
  ::close(*fd);
  return {};
}

}  // namespace nuvex::platform
