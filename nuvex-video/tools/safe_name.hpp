#pragma once

#include <string>
#include <string_view>

namespace nuvex::video::tools {

// The text with every character other than an ASCII letter, an ASCII digit, "-", "." and "_"
// replaced by one "_" (each character beyond ASCII by one "_"; an ill-formed sequence counts as
// one character), so it has as many characters as the input. Names a folder after outside text
// (a release tag).
std::string safe_name(std::string_view text);

}  // namespace nuvex::video::tools
