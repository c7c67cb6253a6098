#pragma once

#include <string>
#include <string_view>
#include <vector>

// Lists taken from text a user typed or pasted.
namespace nuvex::core::manager::helpers {

// The pieces between commas, each trimmed of Unicode white space, empty ones left out, in order:
// " en, de ,, fr " gives en, de, fr. The video job's subtitle languages.
std::vector<std::string> split_comma_list(std::string_view text);

// The lines that are links, trimmed, in order: lines end at a line feed (a carriage return before
// it is dropped); a line is kept when it holds "://" anywhere or starts with "magnet:" (exactly
// this case). The links of an imported file that is not JSON.
std::vector<std::string> link_lines(std::string_view text);

}  // namespace nuvex::core::manager::helpers
