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

}  // namespace nuvex::core::manager::core
