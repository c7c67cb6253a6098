/*
 * Copies the runs of headers between the referer headers in a single pass over the list.
 */
#include "nuvex-core/manager/capture/detail/referer_split.hpp"

#include "nuvex-engine/records/referer_header.hpp"

namespace nuvex::core::manager::capture::detail {

RefererSplit split_referer(const nuvex::core::capture::HeaderPairs& headers) {
  RefererSplit split;
  std::size_t pos = 0;
  std::size_t kept_from = 0;
  while (true) {
    const auto* referer = engine::records::next_referer_header(headers, pos);
    // The search leaves pos just past its match, so the match is at pos - 1. For A, Referer, B the
    // runs are [0, 1) and [2, 3).
    const std::size_t kept_to = referer != nullptr ? pos - 1 : headers.size();
    split.headers.insert(split.headers.end(), headers.begin() + static_cast<std::ptrdiff_t>(kept_from),
                         headers.begin() + static_cast<std::ptrdiff_t>(kept_to));
    if (referer == nullptr) return split;
    if (!split.referer) split.referer = referer->second;
    kept_from = pos;
  }
}

}  // namespace nuvex::core::manager::capture::detail
