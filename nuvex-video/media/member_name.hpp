#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nuvex::video::media {

// The file name a release member is wanted by: the last part of its enclosed path ('/'-separated);
// none when that is empty, "." or "..".
std::optional<std::string> member_file_name(std::string_view enclosed);

}  // namespace nuvex::video::media
