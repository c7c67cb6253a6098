#include "app/commands/add/link_words.hpp"

#include "app/commands/add/typed_address.hpp"
#include "nuvex-base/text/white_space.hpp"

namespace nuvex::app::commands::add {

std::vector<std::string> link_words(std::string_view text) {
  std::vector<std::string> links;
  for (std::string_view word : text::split_at_white_space(text)) {
    if (looks_like_link(word)) links.emplace_back(word);
  }
  return links;
}

}  // namespace nuvex::app::commands::add
