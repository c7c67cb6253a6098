#pragma once

#include <string>
#include <string_view>

namespace nuvex::video::postprocess {

// The three-letter code written on an embedded subtitle stream: the tag's primary subtag (before
// the first "-" or "_"), lower-cased: three ASCII letters as they are, a two-letter code of the
// table by its ISO 639-2 bibliographic code (nb and nn "nor", iw "heb", tl "fil"), else "und".
std::string subtitle_language_code(std::string_view tag);

}  // namespace nuvex::video::postprocess
