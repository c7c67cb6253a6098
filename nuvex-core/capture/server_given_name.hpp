#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nuvex::core::capture {

// What the first response to a link said of its file.
struct ResponseName {
  std::string final_url;   // the address the request reached
  std::string file_name;   // the name the response gave
  std::optional<std::string> mime_type;
};

// Whether the response named the file otherwise than either address does: false for an empty
// name or one that the final address gives (choose_file_name without Content-Disposition); true
// when the requested address does not parse; else whether the requested address gives another name.
bool is_server_given_name(const ResponseName& response, std::string_view requested);

}  // namespace nuvex::core::capture
