#pragma once

#include <optional>
#include <string_view>

#include "nuvex-engine/records/download_request.hpp"

namespace nuvex::core::manager::jobs {

// The expected checksum a user or a page gave as text: "algorithm:value" with the algorithm md5,
// sha1, sha-1, sha256 or sha-256 (trimmed, in any case), or a bare value whose trimmed length
// names it (40 digits sha1, 32 md5, any other sha256). The value, trimmed and lower-cased, must be
// one or more hexadecimal digits. Anything else gives none.
std::optional<engine::records::ExpectedChecksum> checksum_from_text(std::string_view text);

}  // namespace nuvex::core::manager::jobs
