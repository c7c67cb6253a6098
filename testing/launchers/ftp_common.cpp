/*
 * Builds addresses, served folders and passive port ranges for FTP servers on 127.0.0.1.
 */
#include "testing/launchers/ftp_common.hpp"

#include <sys/stat.h>

#include <system_error>

#include "testing/launchers/ports.hpp"

namespace nuvex::testing::launchers {

std::string ftp_url(std::uint16_t port, std::string_view path, bool secure) {
  return std::string(secure ? "ftps" : "ftp") + "://127.0.0.1:" + std::to_string(port) + std::string(path);
}

std::expected<std::filesystem::path, std::string> served_folder(const fixtures::TempDir& dir, std::string_view name) {
  const auto folder = dir / name;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return std::unexpected("cannot make " + folder.string() + ": " + ec.message());
  // The umask can narrow the mode of a new folder, for example to 0700, so it is set explicitly.
  if (::chmod(folder.c_str(), 0755) != 0) return std::unexpected("cannot open up " + folder.string());
  return folder;
}

std::expected<std::pair<std::uint16_t, std::uint16_t>, std::string> passive_range(std::uint16_t count) {
  auto first = free_port();
  if (!first) return std::unexpected(first.error());
  // Moves the range down if it would pass the last port: with a count of 10, a free port 65530
  // gives 65525 to 65534, while 40000 gives 40000 to 40009.
  const std::uint16_t low = *first > 65535 - count ? static_cast<std::uint16_t>(65535 - count) : *first;
  return std::pair{low, static_cast<std::uint16_t>(low + count - 1)};
}

}  // namespace nuvex::testing::launchers
