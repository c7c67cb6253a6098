/*
 * Replaces a file's content through the platform layer's atomic write, choosing the temporary name
 * and reducing a failure to its bare error code.
 */
#include "nuvex-engine/storage/atomic_write.hpp"

#include "nuvex-base/platform/atomic_file.hpp"

namespace nuvex::engine::storage {

std::filesystem::path atomic_temp_path(const std::filesystem::path& path) {
  std::filesystem::path temp = path;
  if (path.extension() == ".tmp") {
    temp += ".tmp";
  } else {
    // Only the last extension is replaced, so a.tar.gz and a.tar.xz both map to a.tar.tmp.
    temp.replace_extension("tmp");
  }
  return temp;
}

std::expected<void, std::error_code> write_file_atomic(const std::filesystem::path& path,
                                                       std::span<const std::byte> bytes) {
  auto written = platform::write_file_atomic(path, bytes, 0666, {.temp_path = atomic_temp_path(path)});
  if (!written) return std::unexpected(written.error().code);
  return {};
}

}  // namespace nuvex::engine::storage
