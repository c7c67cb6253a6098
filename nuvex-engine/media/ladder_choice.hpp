#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "nuvex-engine/records/variant_selection.hpp"

namespace nuvex::engine::media {

// One rung of a quality ladder: an HLS variant or a DASH video representation.
struct LadderRung {
  std::uint64_t bandwidth = 0;
  std::optional<std::uint64_t> height;
};

// The rung a selection takes from a non-empty ladder. best: the highest bandwidth, the last of
// equals. max_height: the highest bandwidth among the rungs of known height within the limit,
// the last of equals; without any, the lowest bandwidth of all, the first of equals. index: that
// rung, none when it does not exist.
std::optional<std::size_t> choose_rung(const std::vector<LadderRung>& ladder, const records::VariantSelection& selection);

}  // namespace nuvex::engine::media
