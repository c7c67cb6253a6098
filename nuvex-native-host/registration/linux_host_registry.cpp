/*
 * Keeps browser keys as symbolic links, reading, replacing and removing them with POSIX calls
 * whose errno becomes an error code. A write goes through a temporary link and a rename, so the
 * key changes in one step.
 */
#include "nuvex-native-host/registration/linux_host_registry.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace nuvex::native_host::registration {
namespace {

// Must be called before any other call that could overwrite errno.
std::error_code last_error() { return {errno, std::system_category()}; }

}  // namespace

std::expected<void, RegistrationError> make_folders(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return std::unexpected(RegistrationError{folder, ec});
  return {};
}

std::expected<std::filesystem::path, std::error_code> LinuxHostRegistry::read(const std::filesystem::path& key) const {
  struct stat st {};
  // lstat looks at the link itself, so a link with a missing target can still be read.
  if (::lstat(key.c_str(), &st) != 0) return std::unexpected(last_error());
  if (S_ISREG(st.st_mode)) return key;
  if (!S_ISLNK(st.st_mode)) return std::unexpected(std::make_error_code(std::errc::invalid_argument));
  // The extra byte lets a complete read be told from a cut one: a 20-byte target gets 21 bytes and
  // readlink returns 20. Some file systems report size 0 for a link, hence the fixed fallback.
  std::vector<char> buffer(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 4096);
  for (;;) {
    auto n = ::readlink(key.c_str(), buffer.data(), buffer.size());
    if (n < 0) return std::unexpected(last_error());
    // readlink adds no terminator and cuts silently, so a full buffer may hold a partial target;
    // the loop then doubles it and reads again.
    if (static_cast<std::size_t>(n) < buffer.size()) return std::filesystem::path(std::string(buffer.data(), n));
    buffer.resize(buffer.size() * 2);
  }
}

std::expected<void, RegistrationError> LinuxHostRegistry::write(const std::filesystem::path& key,
                                                                const std::filesystem::path& manifest) {
  if (auto made = make_folders(key.parent_path()); !made) return made;
  auto temp = key;
  temp += ".tmp";
  ::unlink(temp.c_str());  // a leftover of a run that was killed
  if (::symlink(manifest.c_str(), temp.c_str()) != 0) return std::unexpected(RegistrationError{temp, last_error()});
  // Both names are in one folder, so the rename stays within a file system and replaces an
  // existing key atomically.
  if (::rename(temp.c_str(), key.c_str()) != 0) {
    // The error is taken before the unlink below, which could change errno.
    auto error = RegistrationError{key, last_error()};
    ::unlink(temp.c_str());
    return std::unexpected(error);
  }
  return {};
}

std::expected<void, RegistrationError> LinuxHostRegistry::remove(const std::filesystem::path& key) {
  // ENOTDIR means a parent of the key is not a folder, so the key cannot exist and counts as
  // already removed.
  if (::unlink(key.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR) {
    return std::unexpected(RegistrationError{key, last_error()});
  }
  return {};
}

}  // namespace nuvex::native_host::registration
