#include "nuvex-engine/records/referer_header.hpp"

#include <string_view>

namespace nuvex::engine::records {
namespace {

bool is_referer(std::string_view name) {
  constexpr std::string_view referer = "referer";
  if (name.size() != referer.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != referer[i]) return false;
  }
  return true;
}

}  // namespace

const HeaderPair* next_referer_header(std::span<const HeaderPair> headers, std::size_t& pos) {
  while (pos < headers.size()) {
    const HeaderPair& h = headers[pos++];
    if (is_referer(h.first)) return &h;
  }
  pos = headers.size();
  return nullptr;
}

}  // namespace nuvex::engine::records
