/*
 * Stores the bytes of a torrent file under a fresh name in a private folder. The folder is opened
 * first and held by its descriptor, then names are tried until one can be created, and the bytes
 * are written through that new file's descriptor. Failures come back as text, not as exceptions
 * for the system calls made here.
 */
#include "nuvex-core/capture/kept_torrent_file.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include "nuvex-base/platform/private_folder.hpp"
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

// The ending is tested on the sanitized name, the one that reaches the disk: "a.TORRENT" stays as
// it is, while "a" becomes "a.torrent".
std::string torrent_name(std::string_view name) {
  std::string safe = engine::naming::sanitize_file_name(name);
  if (!text::ascii_lower(safe).ends_with(".torrent")) safe += ".torrent";
  return safe;
}

}  // namespace

fs::path kept_torrent_folder(const platform::Environment& env) {
  return platform::private_runtime_folder(env, "vandu-torrents");
}

std::expected<fs::path, std::string> keep_torrent_file(std::string_view name, std::span<const std::uint8_t> bytes,
                                                       const platform::Environment& env) {
  const fs::path folder = kept_torrent_folder(env);
  auto dir = platform::open_private_folder(folder, "torrent folder");
  if (!dir) return std::unexpected(dir.error());
  const std::string base = torrent_name(name);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    // A new prefix is drawn for each attempt, so a collision is not simply repeated.
    const std::string file_name = platform::new_uuid().substr(0, 8) + "-" + base;
    // The file is created relative to the open descriptor, so it lands in the folder that was
    // opened even if the path is renamed meanwhile. O_EXCL turns an existing name into EEXIST,
    // which moves on to the next attempt.
    const platform::Fd file(::openat(dir->get(), file_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file) {
      if (errno == EEXIST) continue;
      return std::unexpected(system_error("create", folder / file_name, errno));
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
      // A write may take fewer bytes than asked. With 10000 bytes and a first result of 4096, the
      // next call starts at offset 4096 with 5904 left. An interrupted call is repeated from the
      // same offset.
      const ssize_t n = ::write(file.get(), bytes.data() + written, bytes.size() - written);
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
