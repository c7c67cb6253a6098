#pragma once

#include <optional>
#include <string>
#include <string_view>

// The one reading of a file name's extension that category choice and the file test share.
namespace nuvex::core::manager::placement {

// The extension of the last component of a path or name, in lower case (ASCII letters only): the
// text after the last "." of that component. "/" and "\" both separate components. None when the
// component is missing or "..", has no dot or only a leading one (".profile"), or the text after
// the dot is empty or not UTF-8. "archive.tar.gz" gives "gz"; "name." none.
std::optional<std::string> lowercase_extension(std::string_view path);

// Whether the name's extension is one of the built-in categories' extensions, except the text-like
// csv, md, rtf, svg and txt. The list is fixed; it does not follow edits of the categories.
bool has_known_file_extension(std::string_view file_name);

}  // namespace nuvex::core::manager::placement
