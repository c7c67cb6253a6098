/*
 * Names a per-user folder for short-lived files and opens it after checking that it belongs to the
 * user alone. The name is computed without touching the disk; opening may create the folder, then
 * inspects it through the descriptor that is handed back. Callers therefore hold the very folder
 * that was checked, even if the path is later pointed elsewhere.
 */
#include "nuvex-base/platform/private_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace nuvex::platform {

namespace fs = std::filesystem;

namespace {

std::string system_error(std::string_view what, const fs::path& path, int code) {
  return std::string(what) + " " + path.string() + ": " + std::strerror(code);
}

std::string refusal(std::string_view what, const fs::path& folder, std::string_view why) {
  return "refusing " + std::string(what) + " " + folder.string() + ": " + std::string(why);
}

}  // namespace

fs::path private_runtime_folder(const Environment& env, std::string_view name) {
  if (auto runtime = env.get("XDG_RUNTIME_DIR"); runtime && !runtime->empty()) return fs::path(*runtime) / name;
  auto tmp = env.get("TMPDIR");
  const fs::path base = tmp && !tmp->empty() ? fs::path(*tmp) : fs::path("/tmp");
  return base / (std::string(name) + "-" + std::to_string(::geteuid()));
}

std::expected<Fd, std::string> open_private_folder(const fs::path& folder, std::string_view what, FolderMissing missing) {
  if (missing == FolderMissing::create) {
    std::error_code ec;
    if (folder.has_parent_path()) fs::create_directories(folder.parent_path(), ec);
    if (ec) return std::unexpected("create " + folder.parent_path().string() + ": " + ec.message());
    // A plain mkdir sets mode 0700 on the last folder, which create_directories would not. One
    // that already exists is accepted here and has to pass the checks below.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(system_error("create", folder, errno));
  }
  Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) {
    if (errno == ELOOP || errno == ENOTDIR) return std::unexpected(refusal(what, folder, "not a folder of its own (a link?)"));
    return std::unexpected(system_error("open", folder, errno));
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return std::unexpected(system_error("stat", folder, errno));
  if (st.st_uid != ::geteuid()) return std::unexpected(refusal(what, folder, "owned by another user"));
  // The mask covers the group and other bits: 0700 leaves 0 and passes, while 0750 leaves 050 and
  // is refused.
  if ((st.st_mode & 077) != 0) return std::unexpected(refusal(what, folder, "open to other users"));
  return fd;
}

}  // namespace nuvex::platform
