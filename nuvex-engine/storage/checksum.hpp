#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "nuvex-engine/records/download_request.hpp"

// Digests of downloaded files, checked against the checksum a request expects.
namespace nuvex::engine::storage {

// Lower-case hexadecimal, two characters per byte, high half first.
std::string hex_lower(std::span<const std::byte> bytes);

// The expected text without surrounding white space and with ASCII letters lower-cased, so it can
// be compared with a digest text exactly.
std::string normalize_checksum(std::string_view expected);

// The digest text of the whole file, read in one pass through a 1 MiB buffer. Blocking: run it on
// a blocking worker thread. Open and read failures are returned unchanged.
std::expected<std::string, std::error_code> file_digest(const std::filesystem::path& path,
                                                        records::ChecksumAlgo algo);

}  // namespace nuvex::engine::storage
