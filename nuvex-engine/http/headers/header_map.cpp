/*
 * Keeps header fields in one flat vector, where lookups scan from the front and order is
 * preserved.
 */
#include "nuvex-engine/http/headers/header_map.hpp"

#include <algorithm>

#include "nuvex-engine/http/detail/text.hpp"

namespace nuvex::engine::http {

void HeaderMap::append(std::string_view name, std::string value) {
  entries_.push_back(Entry{detail::ascii_lower(name), std::move(value)});
}

void HeaderMap::set(std::string_view name, std::string value) {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const Entry& e) { return detail::iequals(e.name, name); });
  if (it == entries_.end()) {
    append(name, std::move(value));
    return;
  }
  // The position is taken before the erase, which shifts the entries behind it and invalidates
  // iterators. With fields a, b, a, setting "a" leaves a, b.
  it->value = std::move(value);
  const auto index = static_cast<std::size_t>(it - entries_.begin());
  std::erase_if(entries_, [&, i = std::size_t{0}](const Entry& e) mutable {
    return i++ > index && detail::iequals(e.name, name);
  });
}

void HeaderMap::remove(std::string_view name) {
  std::erase_if(entries_, [&](const Entry& e) { return detail::iequals(e.name, name); });
}

bool HeaderMap::contains(std::string_view name) const { return first(name) != nullptr; }

// The pointer leads into the stored entry, so appending, setting or removing a field can leave it
// dangling.
const std::string* HeaderMap::first(std::string_view name) const {
  for (const Entry& e : entries_) {
    if (detail::iequals(e.name, name)) return &e.value;
  }
  return nullptr;
}

// The views borrow the stored values and must not outlive a change to the map.
std::vector<std::string_view> HeaderMap::values(std::string_view name) const {
  std::vector<std::string_view> out;
  for (const Entry& e : entries_) {
    if (detail::iequals(e.name, name)) out.emplace_back(e.value);
  }
  return out;
}

}  // namespace nuvex::engine::http
