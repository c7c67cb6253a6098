#pragma once

#include <string_view>
#include <vector>

#include "nuvex-core/capture/pending_batch.hpp"

// Links in pasted text, for a batch.
namespace nuvex::app::commands::add {

// One entry per word of the text (split at runs of Unicode white space) that looks like a link
// ("://" anywhere, or the lower-case prefix "magnet:"): its address the word unchanged (brackets,
// quotes, commas and full stops stay), nothing else set; in text order, repeats included (the
// batch keeps the first of each address).
std::vector<nuvex::core::capture::BatchEntry> extract_links(std::string_view text);

}  // namespace nuvex::app::commands::add
