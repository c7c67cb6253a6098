#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "testing/fixtures/temp_dir.hpp"

// What the FTP server launchers share: addresses and the folder they serve.
namespace nuvex::testing::launchers {

// "ftp://127.0.0.1:<port><path>", or "ftps://..." when `secure`.
std::string ftp_url(std::uint16_t port, std::string_view path, bool secure = false);

// Makes `<dir>/<name>` readable by the unprivileged account a server serves files as, and returns it.
std::expected<std::filesystem::path, std::string> served_folder(const fixtures::TempDir& dir, std::string_view name);

// `count` ports from a free one on (the servers' passive ranges; a server tries another port of
// its range when one is taken).
std::expected<std::pair<std::uint16_t, std::uint16_t>, std::string> passive_range(std::uint16_t count);

}  // namespace nuvex::testing::launchers
