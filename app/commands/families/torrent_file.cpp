#include "app/commands/families/torrent_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "nuvex-torrent/session/session_options.hpp"

namespace nuvex::app::commands {

namespace {

std::string file_system_text(int code) { return std::generic_category().message(code); }

// Closes the file on every way out.
struct OpenFile {
  int fd = -1;
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

Handled<std::vector<std::uint8_t>> read_torrent_file_bytes(const std::string& path) {
  constexpr std::uint64_t kLimit = torrent::kTorrentLinkLimit;
  // Not blocking on open: a FIFO would wait for a writer.
  OpenFile file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (file.fd < 0) return std::unexpected(file_system_text(errno));
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) return std::unexpected(file_system_text(errno));
  if (S_ISDIR(st.st_mode)) return std::unexpected(file_system_text(EISDIR));
  if (!S_ISREG(st.st_mode)) return std::unexpected(std::string("not a torrent file: not a regular file"));
  const std::string too_large = "not a torrent file: larger than 16 MiB";
  if (static_cast<std::uint64_t>(st.st_size) > kLimit) return std::unexpected(too_large);
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  std::uint8_t buffer[65536];
  while (true) {
    ssize_t n = ::read(file.fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) return std::unexpected(file_system_text(errno));
    if (n == 0) break;
    // A file that grew past the limit since it was measured is refused all the same.
    if (bytes.size() + static_cast<std::size_t>(n) > kLimit) return std::unexpected(too_large);
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  return bytes;
}

}  // namespace nuvex::app::commands
