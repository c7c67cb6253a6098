/*
 * Tells a name the server chose from one that merely follows from an address, by deriving the name
 * from each address and comparing.
 */
#include "nuvex-core/capture/server_given_name.hpp"

#include "nuvex-base/url/url.hpp"
#include "nuvex-engine/naming/choose_file_name.hpp"

namespace nuvex::core::capture {

bool is_server_given_name(const ResponseName& response, std::string_view requested) {
  if (response.file_name.empty()) return false;
  // A final address that does not parse rules nothing out; the requested one then decides.
  if (auto final_url = url::Url::parse(response.final_url)) {
    if (engine::naming::choose_file_name(std::nullopt, *final_url, response.mime_type) == response.file_name) {
      return false;
    }
  }
  auto asked = url::Url::parse(requested);
  if (!asked) return true;
  return engine::naming::choose_file_name(std::nullopt, *asked, response.mime_type) != response.file_name;
}

}  // namespace nuvex::core::capture
