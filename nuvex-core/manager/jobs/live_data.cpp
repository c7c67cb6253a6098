#include "nuvex-core/manager/jobs/live_data.hpp"

#include <cmath>
#include <limits>

#include "nuvex-base/text/utf8.hpp"

namespace nuvex::core::manager::jobs {

std::uint64_t whole_speed(double speed) {
  if (std::isnan(speed) || speed <= 0) return 0;
  constexpr double kMax = static_cast<double>(std::numeric_limits<std::uint64_t>::max());
  if (speed >= kMax) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(speed);
}

void collect_stream_states(StreamStates& states, const std::vector<std::shared_ptr<engine::core::JobHandle>>& jobs) {
  for (const auto& job : jobs) {
    auto state = job->resume_state();
    if (!state || !*state) continue;
    std::string name = (*state)->final_path.filename().string();
    if (name.empty()) continue;
    states.insert_or_assign(text::to_valid_utf8(name), **state);
  }
}

std::optional<json::Value> streams_resume_value(const std::vector<std::optional<engine::records::ResumeState>>& states) {
  json::Object streams;
  for (const auto& state : states) {
    if (!state) continue;
    const std::string name = state->final_path.filename().string();
    if (name.empty()) continue;
    auto value = state->to_value();
    if (!value) return std::nullopt;
    streams.insert_or_assign(text::to_valid_utf8(name), std::move(*value));
  }
  if (streams.empty()) return std::nullopt;
  json::Object record;
  record.emplace("streams", json::Value(std::move(streams)));
  return json::Value(std::move(record));
}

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

void per_file_speeds(FileSpeeds& speeds, const std::vector<FileBytes>& files, const FileSample& previous,
                     double elapsed_secs) {
  if (previous.empty()) return;
  for (const FileBytes& file : files) {
    auto before = previous.find(file.name);
    if (before == previous.end()) continue;
    const std::uint64_t gained = file.downloaded >= before->second ? file.downloaded - before->second : 0;
    speeds.insert_or_assign(file.name, whole_speed(static_cast<double>(gained) / elapsed_secs));
  }
}

void remember_file_bytes(FileSample& sample, const std::vector<FileBytes>& files) {
  for (const FileBytes& file : files) sample.insert_or_assign(file.name, file.downloaded);
}

}  // namespace nuvex::core::manager::jobs
