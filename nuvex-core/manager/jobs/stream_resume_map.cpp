/*
 * Reads a video item's saved resume value into a map of states by stream file name, all or
 * nothing. An empty "streams" object gives an empty map, which is not the same as none.
 */
#include "nuvex-core/manager/jobs/stream_resume_map.hpp"

#include "nuvex-engine/records/resume_state.hpp"

namespace nuvex::core::manager::jobs {

std::optional<StreamStates> stream_resume_map_from_value(const std::optional<json::Value>& resume) {
  if (!resume || !resume->is_object()) return std::nullopt;
  const json::Value* streams = resume->find("streams");
  if (streams == nullptr || !streams->is_object()) return std::nullopt;
  StreamStates states;
  for (const auto& [name, value] : *streams->as_object()) {
    auto state = engine::records::ResumeState::deserialize(value);
    if (!state) return std::nullopt;
    states.insert_or_assign(name, std::move(*state));
  }
  return states;
}

}  // namespace nuvex::core::manager::jobs
