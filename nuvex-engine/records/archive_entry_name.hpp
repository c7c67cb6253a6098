#pragma once

#include <string_view>

namespace nuvex::engine::records {

// The name part of a path inside an archive: trailing "/" dropped, then what follows the last
// "/" (all of it when there is none). Only "/" separates; a backslash is an ordinary character.
// Empty for an empty text or one of slashes only; the caller names such an entry itself.
std::string_view archive_entry_name(std::string_view path);

}  // namespace nuvex::engine::records
