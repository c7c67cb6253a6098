/*
 * Picks the trash folder that shares a file system with the file and renames the file into it.
 * `trash_for` compares device numbers, first with the home trash and then by climbing to the top
 * of the file's own file system. `move_to_trash` creates the folders, reserves a name by creating
 * the record exclusively, and only then renames. A failure after the reservation removes the
 * record again, so that no record is left describing a file that did not move.
 */
#include "nuvex-base/platform/desktop_trash.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fmt/format.h>
#include <system_error>

#include "nuvex-base/platform/folders.hpp"

namespace nuvex::platform {

namespace fs = std::filesystem;

namespace {

// Uses lstat so a symbolic link is judged by where the link itself lies, since the rename moves
// the link and not its target.
std::optional<dev_t> device_of(const fs::path& path) {
  struct stat info{};
  if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
  return info.st_dev;
}

// The nearest existing folder at or above the path (the home trash may not exist yet).
std::optional<dev_t> device_of_nearest(fs::path path) {
  // Ends at the root, whose parent is itself, or when a relative path has no parent left.
  while (true) {
    if (auto device = device_of(path)) return device;
    if (!path.has_parent_path() || path.parent_path() == path) return std::nullopt;
    path = path.parent_path();
  }
}

// The top folder of the file system holding the path: its highest ancestor on the same device.
fs::path top_dir_of(const fs::path& file, dev_t device) {
  fs::path top = file.parent_path();
  // For /mnt/usb/a/b.txt with a disk mounted at /mnt/usb, the climb starts at /mnt/usb/a, moves to
  // /mnt/usb and stops there because /mnt is on another device.
  while (top.has_parent_path() && top.parent_path() != top) {
    auto above = device_of(top.parent_path());
    if (!above || *above != device) break;
    top = top.parent_path();
  }
  return top;
}

// A symbolic link to a folder does not count, because lstat looks at the link.
bool is_real_folder(const fs::path& path) {
  struct stat info{};
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// $topdir/.Trash/$uid when $topdir/.Trash is a real folder with the sticky bit; else
// $topdir/.Trash-$uid when it is a real folder or $topdir is writable to make it.
std::optional<fs::path> top_dir_trash(const fs::path& top) {
  const std::string uid = std::to_string(::getuid());
  struct stat shared{};
  const fs::path admin = top / ".Trash";
  // The sticky bit keeps users from removing or renaming each other's entries in the shared
  // folder. Without it the per-user folder below is tried.
  if (::lstat(admin.c_str(), &shared) == 0 && S_ISDIR(shared.st_mode) && (shared.st_mode & S_ISVTX) != 0) {
    const fs::path own = admin / uid;
    if (is_real_folder(own) || ::access(admin.c_str(), W_OK) == 0) return own;
  }
  const fs::path own = top / (".Trash-" + uid);
  // For user 1000 this is ".Trash-1000". A plain file or a link, even a dangling one, under that
  // name rules the folder out.
  if (is_real_folder(own) || (!fs::exists(fs::symlink_status(own)) && ::access(top.c_str(), W_OK) == 0)) return own;
  return std::nullopt;
}

// The path as the trash record writes it: bytes outside the unreserved set and "/" percent-encoded.
std::string encoded_path(const std::string& path) {
  std::string out;
  // Bytes are taken as unsigned so those above 127 give two hex digits: "é" in UTF-8 becomes
  // "%C3%A9", a space "%20" and a literal percent sign "%25".
  for (unsigned char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                       c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) out.push_back(static_cast<char>(c));
    else out += fmt::format("%{:02X}", c);
  }
  return out;
}

std::string deletion_date(std::time_t at) {
  std::tm local{};
  ::localtime_r(&at, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

std::string system_text(int error) { return std::error_code(error, std::generic_category()).message(); }

}  // namespace

std::optional<fs::path> trash_for(const fs::path& file, const Environment& env) {
  const fs::path absolute = fs::absolute(file);
  const auto device = device_of(absolute);
  if (!device) return std::nullopt;
  const fs::path home_trash = data_home(env) / "Trash";
  // `device` is known to hold a value here, so an empty result for the home trash never compares
  // equal.
  if (device_of_nearest(home_trash) == device) return home_trash;
  return top_dir_trash(top_dir_of(absolute, *device));
}

std::expected<void, std::string> move_to_trash(const fs::path& file, const Environment& env, std::time_t deleted_at) {
  const fs::path absolute = fs::absolute(file);
  const auto trash = trash_for(absolute, env);
  if (!trash) return std::unexpected(fmt::format("no trash on the file system of {}", absolute.string()));
  const auto failed = [&](int error) {
    return std::unexpected(fmt::format("cannot move {} to the trash: {}", absolute.string(), system_text(error)));
  };
  std::error_code ec;
  fs::create_directories(*trash / "files", ec);
  // Skipped after a failure, because a successful second call would clear the first error.
  if (!ec) fs::create_directories(*trash / "info", ec);
  if (ec) return failed(ec.value());
  ::chmod(trash->c_str(), 0700);

  const std::string name = absolute.filename().string();
  const fs::path stem = absolute.stem();
  const std::string extension = absolute.extension().string();
  for (int n = 1; n < 10000; ++n) {
    // "report.txt" is tried first, then "report.2.txt", "report.3.txt" and so on. A name like
    // ".bashrc" has no extension and becomes ".bashrc.2".
    const std::string candidate = n == 1 ? name : fmt::format("{}.{}{}", stem.string(), n, extension);
    const fs::path info = *trash / "info" / (candidate + ".trashinfo");
    // The record is made first and exclusively: it reserves the name.
    const int fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      // Another trashed item already owns this name, so the next number is tried.
      if (errno == EEXIST) continue;
      return failed(errno);
    }
    const std::string record = fmt::format("[Trash Info]\nPath={}\nDeletionDate={}\n", encoded_path(absolute.string()),
                                           deletion_date(deleted_at));
    const bool written = ::write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size());
    // Saved before the close and unlink, either of which may change errno.
    const int write_error = errno;
    ::close(fd);
    if (!written) {
      ::unlink(info.c_str());
      return failed(write_error);
    }
    const fs::path target = *trash / "files" / candidate;
    // A rename would silently replace a file lying here without a record, so the reservation is
    // given up and the next name tried.
    if (fs::exists(fs::symlink_status(target))) {
      ::unlink(info.c_str());
      continue;
    }
    // This fails rather than copies if the two paths turn out to be on different file systems.
    if (::rename(absolute.c_str(), target.c_str()) != 0) {
      const int error = errno;
      ::unlink(info.c_str());
      return failed(error);
    }
    return {};
  }
  // Reached when all 9999 candidate names were taken.
  return failed(EEXIST);
}

}  // namespace nuvex::platform
