#pragma once

#include <optional>
#include <string>
#include <string_view>

// Quantisation labels of GGUF model files ("Q4_K_M", "UD-Q4_K_XL", "BF16", ...), read from names.
namespace nuvex::core::hub {

// The label of the leftmost quantisation name in the text, ASCII letters upper-cased; none when
// there is none. A name counts when it stands at the start or end or between "-", "_", "." or
// Unicode white space.
std::optional<std::string> match_quant(std::string_view text);

// The text without a split-file suffix at its end ("-00001-of-00003", any Unicode digits, any
// letter case).
std::string_view without_split_suffix(std::string_view text);

// The label of a repository file: from its file name (without ".gguf"/".GGUF" and the split
// suffix), else from the name of the folder directly holding it; none when neither names one.
std::optional<std::string> gguf_quant_label(std::string_view path);

}  // namespace nuvex::core::hub
