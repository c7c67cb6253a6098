/*
 * Two ways to read a file: in one go into a string through a stream, or block by block through a
 * POSIX descriptor. The first tells only that it failed; the second hands back the errno.
 */
#include "nuvex-base/platform/whole_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <vector>
#include <sstream>

namespace nuvex::platform {

std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  // An empty file sets the fail bit on `text`, not on `in`, so it gives an empty string and not
  // nullopt.
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(text).str();
}

std::expected<void, std::error_code> read_file_blocks(const std::filesystem::path& path, std::size_t block_size,
                                                      const std::function<bool(std::string_view)>& take) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(std::error_code(errno, std::generic_category()));
  // Closes the descriptor on every way out, also when `take` throws.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  std::vector<char> block(block_size);
  while (true) {
    const ssize_t n = ::read(fd, block.data(), block.size());
    if (n < 0) {
      // A signal came before any byte was read, so the same read is tried again.
      if (errno == EINTR) continue;
      return std::unexpected(std::error_code(errno, std::generic_category()));
    }
    // The end of the file and a stop asked for by `take` both count as success.
    if (n == 0 || !take(std::string_view(block.data(), static_cast<std::size_t>(n)))) return {};
  }
}

}  // namespace nuvex::platform
