#include "nuvex-core/manager/jobs/job_table.hpp"

#include <utility>

namespace nuvex::core::manager::jobs {

std::optional<std::uint64_t> JobTable::reserve(std::string_view id) {
  if (slots_.contains(id)) return std::nullopt;
  const std::uint64_t generation = next_generation_++;
  slots_.emplace(std::string(id), JobSlot{generation, std::nullopt, false});
  return generation;
}

std::optional<bool> JobTable::install(std::string_view id, std::uint64_t generation, RunningJob job) {
  auto it = slots_.find(id);
  if (it == slots_.end() || it->second.generation != generation) return std::nullopt;
  it->second.job = std::move(job);
  return it->second.pause_asked;
}

std::optional<JobSlot> JobTable::take(std::string_view id, std::optional<std::uint64_t> generation) {
  auto it = slots_.find(id);
  if (it == slots_.end() || (generation && it->second.generation != *generation)) return std::nullopt;
  std::optional<JobSlot> taken = std::move(it->second);
  slots_.erase(it);
  return taken;
}

JobSlot* JobTable::find(std::string_view id) {
  auto it = slots_.find(id);
  return it == slots_.end() ? nullptr : &it->second;
}

const JobSlot* JobTable::find(std::string_view id) const {
  auto it = slots_.find(id);
  return it == slots_.end() ? nullptr : &it->second;
}

bool JobTable::holds_launch(std::string_view id, std::uint64_t generation) const {
  const JobSlot* slot = find(id);
  return slot != nullptr && slot->generation == generation;
}

std::optional<RunningJob> JobTable::job(std::string_view id) const {
  const JobSlot* slot = find(id);
  return slot != nullptr ? slot->job : std::nullopt;
}

std::vector<std::string> JobTable::ids() const {
  std::vector<std::string> out;
  out.reserve(slots_.size());
  for (const auto& [id, slot] : slots_) out.push_back(id);
  return out;
}

}  // namespace nuvex::core::manager::jobs
