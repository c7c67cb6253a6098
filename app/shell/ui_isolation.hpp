#pragma once

#include <string>
#include <string_view>

// Names, addresses and messages from servers and users inside the program's native texts
// (notifications, the tray): isolated so that no direction control in them reorders the words
// around them.
namespace nuvex::app::shell {

// Whether the text holds a right-to-left letter or a direction control (marks, embeddings,
// overrides, isolates).
bool is_direction_sensitive(std::string_view text);

// The text in a first-strong isolate (U+2068 ... U+2069), its own isolates balanced: an isolate
// end that closes none of the text's own is left out, and each isolate it leaves open is closed.
std::string value_isolate(std::string_view text);

// The text as it goes into a native text of `language`: isolated when isolation can change what
// is shown (a direction-sensitive value, or a right-to-left language), otherwise as it is.
std::string inline_ui_value(std::string_view text, std::string_view language);

// Whether a placeholder of a native text carries such a value ("name", "host", ...).
bool is_isolated_placeholder(std::string_view name);

}  // namespace nuvex::app::shell
