#include "app/commands/add/extract_links.hpp"

#include <string>
#include <utility>

#include "app/commands/add/typed_address.hpp"
#include "nuvex-base/text/white_space.hpp"

namespace nuvex::app::commands::add {

std::vector<nuvex::core::capture::BatchEntry> extract_links(std::string_view text) {
  std::vector<nuvex::core::capture::BatchEntry> links;
  for (std::string_view word : text::split_at_white_space(text)) {
    if (!looks_like_link(word)) continue;
    nuvex::core::capture::BatchEntry entry;
    entry.url = std::string(word);
    links.push_back(std::move(entry));
  }
  return links;
}

}  // namespace nuvex::app::commands::add
