/*
 * Turns an engine job's optional resume state into JSON, giving the same empty result for a
 * missing state and a failed conversion.
 */
#include "nuvex-core/manager/core/checkpoint_record.hpp"

#include <string>
#include <utility>

#include "nuvex-base/text/utf8.hpp"

namespace nuvex::core::manager::core {

std::optional<json::Value> engine_resume_value(const std::optional<engine::records::ResumeState>& state) {
  if (!state) return std::nullopt;
  auto value = state->to_value();
  if (!value) return std::nullopt;
  return std::move(*value);
}

}  // namespace nuvex::core::manager::core
