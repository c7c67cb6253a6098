#pragma once

#include <optional>
#include <string_view>

// A file name's extension and stem by the platform's path rules, as the link and title rules read
// them. Unlike placement::lowercase_extension, a name ending in "." has the empty extension here.
namespace nuvex::core::capture {

// The last component of a name: components are separated by "/" or "\", trailing separators and
// "." components are ignored; none when the name is empty, only separators or ends in "..".
std::optional<std::string_view> last_component(std::string_view name);

// The text after the last "." of the last component; none when there is no component, it has no
// ".", its only "." is its first character, or it is "..". "clip." gives the empty extension.
std::optional<std::string_view> name_extension(std::string_view name);

// The text before that last ".", or the whole last component without an extension; none without
// a last component.
std::optional<std::string_view> name_stem(std::string_view name);

}  // namespace nuvex::core::capture
