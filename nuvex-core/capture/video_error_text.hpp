#pragma once

#include <string>
#include <string_view>

namespace nuvex::core::capture {

// The short text the extension shows for a failed video probe, from the failure's whole text
// (the error and its causes). The first class whose words occur in it (ASCII case ignored) wins:
// unreadable browser cookies give the text itself, trimmed; a sign-in wall, a page the tool does
// not support ("unsupported url"), a private or removed video and a page the tool could not read
// ("unable to extract", "unable to download") each give their fixed sentence; anything else gives
// "Vandu couldn't read this page: " + its first line (cut at a line feed or ';', before "please
// report", trimmed, without trailing commas, full stops and spaces, at most 160 characters) + ".".
std::string video_error_text(std::string_view error);

}  // namespace nuvex::core::capture
