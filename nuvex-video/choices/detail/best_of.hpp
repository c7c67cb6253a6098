#pragma once

#include <utility>
#include <vector>

#include "nuvex-video/records/format.hpp"

namespace nuvex::video::choices::detail {

// The format that `key` ranks highest among those `keep` admits, in list order: a later one
// replaces the current best only when its key is strictly greater, so a full tie keeps the
// earlier. The key is a tuple of the criteria in turn, each oriented so that more is better.
template <typename Formats, typename Keep, typename Key>
const records::Format* best_of(const Formats& formats, Keep keep, Key key) {
  const records::Format* best = nullptr;
  decltype(key(std::declval<const records::Format&>())) best_key{};
  for (const auto& item : formats) {
    const records::Format& f = item;
    if (!keep(f)) continue;
    auto k = key(f);
    if (best == nullptr || k > best_key) {
      best = &f;
      best_key = std::move(k);
    }
  }
  return best;
}

}  // namespace nuvex::video::choices::detail
