#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nuvex::video::command_line {

// The next page to probe when the tool's JSON answer only points to one: the "url" text of an
// object whose "_type" is "url" or "url_transparent". None for anything else, also for text that
// is not JSON.
std::optional<std::string> probe_redirect_url(std::string_view answer);

}  // namespace nuvex::video::command_line
