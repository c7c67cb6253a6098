#include "nuvex-engine/storage/atomic_write.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "nuvex-engine/storage/detail/posix_fs.hpp"
#include "nuvex-engine/storage/file_io.hpp"

namespace nuvex::engine::storage {

std::filesystem::path atomic_temp_path(const std::filesystem::path& path) {
  std::filesystem::path temp = path;
  if (path.extension() == ".tmp") {
    temp += ".tmp";
  } else {
    temp.replace_extension("tmp");
  }
  return temp;
}

std::expected<void, std::error_code> write_file_atomic(const std::filesystem::path& path,
                                                       std::span<const std::byte> bytes) {
  const std::filesystem::path temp = atomic_temp_path(path);
  auto file = detail::open_file(temp, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (!file) {
    return std::unexpected(file.error());
  }
  auto fail = [&](std::error_code error) -> std::expected<void, std::error_code> {
    file->close();
    ::unlink(temp.c_str());
    return std::unexpected(error);
  };
  if (auto written = file_write_all_at(*file, bytes, 0); !written) {
    return fail(written.error());
  }
  if (auto synced = file_sync_data(*file); !synced) {
    return fail(synced.error());
  }
  if (auto closed = file->close(); closed) {
    return fail(closed);
  }
  if (auto renamed = detail::rename_replace(temp, path); !renamed) {
    ::unlink(temp.c_str());
    return std::unexpected(renamed.error());
  }
  return {};
}

}  // namespace nuvex::engine::storage
