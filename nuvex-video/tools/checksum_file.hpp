#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nuvex::video::tools {

// The SHA-256 digest a checksum file that publishes one digest holds: the first word (between
// Unicode white space) of exactly 64 ASCII hexadecimal digits, in lower case; none when no word
// qualifies. The file name that usually follows it is ignored.
std::optional<std::string> find_sha256_hex(std::string_view text);

}  // namespace nuvex::video::tools
