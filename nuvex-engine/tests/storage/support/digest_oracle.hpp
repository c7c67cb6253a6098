#pragma once

#include <filesystem>
#include <string>

#include "nuvex-engine/records/download_request.hpp"

namespace nuvex::engine::storage::testing {

// The digest that coreutils' md5sum, sha1sum or sha256sum prints for the file.
std::string coreutils_digest(const std::filesystem::path& path, records::ChecksumAlgo algo);

}  // namespace nuvex::engine::storage::testing
