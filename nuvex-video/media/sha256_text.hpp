#pragma once

#include <string>
#include <string_view>

namespace nuvex::video::media {

// The SHA-256 digest of the bytes as 64 lower-case hexadecimal digits (the SponsorBlock lookup
// hashes a video id with it).
std::string sha256_hex(std::string_view bytes);

}  // namespace nuvex::video::media
