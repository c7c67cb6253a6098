#include "nuvex-engine/records/resume_state.hpp"

#include "nuvex-base/json/records.hpp"

namespace nuvex::engine::records {

json::Result<SegmentState> SegmentState::deserialize(const json::Value& v) { return json::read_value<SegmentState>(v); }

json::Value SegmentState::to_value() const {
  // Three numbers: nothing in a segment can fail to be written.
  return *json::write_value(*this);
}

json::Result<MediaResumeState> MediaResumeState::deserialize(const json::Value& v) {
  return json::read_value<MediaResumeState>(v);
}

json::Result<json::Value> MediaResumeState::to_value() const { return json::write_value(*this); }

json::Result<ResumeState> ResumeState::deserialize(const json::Value& v) { return json::read_value<ResumeState>(v); }

json::Result<json::Value> ResumeState::to_value() const { return json::write_value(*this); }

}  // namespace nuvex::engine::records
