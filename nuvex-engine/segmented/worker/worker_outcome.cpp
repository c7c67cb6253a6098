/*
 * Names a worker's outcome by its variant index, so the table must list the names in the variant's
 * order.
 */
#include "nuvex-engine/segmented/worker/worker_outcome.hpp"

#include <array>

namespace nuvex::engine::segmented {

std::string_view outcome_name(const WorkerOutcome& outcome) {
  static constexpr std::array<std::string_view, std::variant_size_v<WorkerOutcome>> names{
      "NoWork", "Retired", "Stopped", "ConnectionLimited", "GaveUp", "Failed"};
  return names[outcome.index()];
}

}  // namespace nuvex::engine::segmented
