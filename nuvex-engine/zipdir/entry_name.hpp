#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Entry names as the central directory stores them.
namespace nuvex::engine::zipdir {

// The raw name as text: itself when it is valid UTF-8; else, with the language-encoding flag
// (bit 11) set, UTF-8 with each invalid sequence replaced by U+FFFD; else code page 437.
std::string decode_stored_name(std::string_view raw, std::uint16_t flags);

// Code page 437 (IBM PC) as UTF-8: bytes below 0x80 as ASCII, the others through the standard
// table (0xFF gives U+00A0).
std::string cp437_to_utf8(std::string_view raw);

// The name shown: every '\' turned into '/', then every leading '/' removed.
std::string listed_name(std::string decoded);

}  // namespace nuvex::engine::zipdir
