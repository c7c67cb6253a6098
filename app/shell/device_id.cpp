/*
 * Reads a stored id from the account folder, or makes a fresh one and stores it. The read, the
 * UTF-8 check and the length check all fall through to the same creation path, so the caller gets
 * an id even when the folder can be neither read nor written.
 */
#include "app/shell/device_id.hpp"

#include <fstream>
#include <iterator>
#include <optional>

#include "app/shell/log_target.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/platform/atomic_file.hpp"
#include "nuvex-base/platform/random_id.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-base/text/white_space.hpp"

namespace nuvex::app::shell {
namespace {

constexpr std::size_t kDeviceIdLength = 32;

std::optional<std::string> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace

std::string load_device_id(const std::filesystem::path& account_folder) {
  const auto path = account_folder / "device_id";
  if (auto bytes = read_file(path); bytes && text::is_valid_utf8(*bytes)) {
    // The view points into bytes, so it is copied before bytes goes out of scope. A file of 32 id
    // bytes and a newline is 33 bytes long and still passes.
    std::string_view id = text::trim(*bytes);
    if (id.size() == kDeviceIdLength) return std::string(id);
  }
  std::string id = platform::new_uuid();
  if (auto written = platform::write_file_atomic(path, id, 0600); !written) {
    log::warn(kLogTarget, "device id not saved", {{"error", written.error().message()}});
  }
  return id;
}

}  // namespace nuvex::app::shell
