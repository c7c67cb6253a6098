#pragma once

#include <map>
#include <string>
#include <string_view>

namespace nuvex::video::tools {

// File name to SHA-256 digest (64 lower-case hexadecimal digits), as a release's checksum list
// publishes them. Names compare exactly, case included.
using ChecksumMap = std::map<std::string, std::string, std::less<>>;

// Reads a checksum list in the form sha256sum writes ("<digest>  <name>" or "<digest> *<name>",
// one a line, LF or CRLF). A line enters under its name as written and under the name's last
// part after "/" or "\"; a later line replaces the digest of an equal written name, but a last
// part keeps the first digest it got. Lines whose first word is not 64 hexadecimal digits, or
// that hold no name, are skipped; it never fails.
ChecksumMap parse_checksum_list(std::string_view text);

}  // namespace nuvex::video::tools
