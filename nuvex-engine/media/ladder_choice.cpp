/*
 * Picks a rung's index by the kind of selection, scanning the whole ladder where bandwidth
 * decides, so the rungs need not be sorted.
 */
#include "nuvex-engine/media/ladder_choice.hpp"

namespace nuvex::engine::media {
namespace {

template <typename Take>
std::optional<std::size_t> highest_bandwidth(const std::vector<LadderRung>& ladder, Take take) {
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < ladder.size(); ++i) {
    // With >= a later equal wins: 800, 1200, 1200 gives index 2.
    if (take(ladder[i]) && (!best || ladder[i].bandwidth >= ladder[*best].bandwidth)) best = i;
  }
  return best;
}

}  // namespace

std::optional<std::size_t> choose_rung(const std::vector<LadderRung>& ladder, const records::VariantSelection& selection) {
  namespace vs = records::variant_selection;
  if (ladder.empty()) return std::nullopt;
  if (std::holds_alternative<vs::Best>(selection)) return highest_bandwidth(ladder, [](const LadderRung&) { return true; });
  if (const auto* limit = std::get_if<vs::MaxHeight>(&selection)) {
    // A rung of unknown height never fits. With a limit of 720, heights 1080 and unknown both fail
    // and the lowest bandwidth is taken.
    const auto fits = [&](const LadderRung& r) { return r.height && *r.height <= limit->height; };
    if (const auto chosen = highest_bandwidth(ladder, fits)) return chosen;
    std::size_t lowest = 0;
    for (std::size_t i = 1; i < ladder.size(); ++i) {
      if (ladder[i].bandwidth < ladder[lowest].bandwidth) lowest = i;
    }
    return lowest;
  }
  const std::uint64_t index = std::get<vs::Index>(selection).index;
  // Compared at 64 bits before the cast, so a huge index cannot be narrowed into a valid one.
  if (index >= ladder.size()) return std::nullopt;
  return static_cast<std::size_t>(index);
}

}  // namespace nuvex::engine::media
