#pragma once

#include <cstddef>
#include <span>

#include "nuvex-engine/records/download_request.hpp"

namespace nuvex::engine::records {

// Steps through header pairs to the Referer ones: the next pair at or after `pos` whose name is
// "referer" in any ASCII case. Returns it and moves `pos` just past it; at the end of the list
// returns null and leaves `pos` at the end.
const HeaderPair* next_referer_header(std::span<const HeaderPair> headers, std::size_t& pos);

}  // namespace nuvex::engine::records
