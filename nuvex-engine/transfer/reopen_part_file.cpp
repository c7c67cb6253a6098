#include "nuvex-engine/transfer/reopen_part_file.hpp"

#include <fcntl.h>

#include <cerrno>
#include <system_error>

#include "nuvex-engine/storage/disk_error.hpp"

namespace nuvex::engine::transfer {

std::expected<storage::File, records::EngineError> reopen_part_file(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    return std::unexpected(
        storage::disk_error(std::error_code(errno, std::generic_category()), 0, "cannot open the part file", path));
  }
  return storage::File(fd);
}

}  // namespace nuvex::engine::transfer
