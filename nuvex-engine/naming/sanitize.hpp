#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nuvex::engine::naming {

// The name used when nothing usable is left of a name.
inline constexpr std::string_view kFallbackName = "download";
// The longest name sanitize_file_name returns, in bytes of UTF-8.
inline constexpr std::size_t kNameByteCap = 200;
// The longest extension (dot included) kept when a long name is cut.
inline constexpr std::size_t kKeptExtensionBytes = 16;

// Repairs a name whose UTF-8 bytes were read one byte per character (as Latin-1): when every
// character is at most U+00FF, not all ASCII, and those codes as bytes are valid UTF-8, returns
// the text they spell; otherwise the text unchanged.
std::string fix_mojibake(std::string_view text);

// A safe file name made from any text, at most 200 bytes: no folder part, no separators or
// characters that Windows refuses, no control characters (bidirectional controls included, so a
// name cannot show its extension reversed), no trailing dots or blanks, reserved
// device names prefixed with "_", never empty, ".", or "..". Ill-formed UTF-8 becomes U+FFFD.
std::string sanitize_file_name(std::string_view text);

// Whether a name is one plain path component: not empty, not "." or "..", and holding no "/" or
// NUL. Only such a name joined to a folder stays inside that folder.
bool is_plain_component(std::string_view name);

// The name itself when it is one plain path component, else its sanitized form: a name joined to
// a folder through this never reaches outside it.
std::string plain_component(std::string_view name);

// Whether a name has an extension: a "." after its first character (".profile" and ".." have
// none).
bool has_extension(std::string_view name);

namespace detail {
// sanitize_file_name without the fallback: empty when nothing usable is left.
std::string clean_file_name(std::string_view text);
}  // namespace detail

}  // namespace nuvex::engine::naming
