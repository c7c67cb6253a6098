#pragma once

#include <string_view>

namespace nuvex::video::tools {

// Whether the text is one plain file name: not empty, neither "." nor "..", and holding none of
// "/", "\" and ":" (the Windows-safe rule the install record's names follow).
bool is_plain_file_name(std::string_view text);

}  // namespace nuvex::video::tools
