#pragma once

#include <string>
#include <string_view>
#include <vector>

// Links in pasted text, for a batch.
namespace nuvex::app::commands::add {

// The words of the text (split at runs of Unicode white space) that look like links ("://"
// anywhere, or the lower-case prefix "magnet:"), unchanged (brackets, quotes, commas and full
// stops stay), in text order, repeats included.
std::vector<std::string> link_words(std::string_view text);

}  // namespace nuvex::app::commands::add
