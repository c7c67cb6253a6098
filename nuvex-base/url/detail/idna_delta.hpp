#pragma once

#include <string>
#include <string_view>

namespace nuvex::url::detail {

// ICU 72 carries the UTS #46 mapping data of Unicode 15.0. The later data (15.1 and 16.0), which
// the URL Standard follows, changed a few characters from disallowed to mapped or ignored; this
// applies those changes ahead of ICU, whose own mapping then leaves the results as they are.
std::u16string apply_newer_idna_mappings(std::u16string_view domain);

}  // namespace nuvex::url::detail
