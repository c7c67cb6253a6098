#include "nuvex-core/manager/jobs/resume_relocation.hpp"

#include <utility>

#include "nuvex-core/manager/jobs/engine_request.hpp"
#include "nuvex-engine/naming/unique_file_name.hpp"
#include "nuvex-engine/transfer/saved_state_check.hpp"

namespace nuvex::core::manager::jobs {

namespace {

bool has_own_part_file(const engine::records::ResumeState& state, std::string_view part_suffix) {
  return !state.media && engine::transfer::is_own_part_file(state.part_path, state.final_path, part_suffix);
}

}  // namespace

std::optional<PartFileMove> part_file_move(const store::DownloadItem& item, const std::filesystem::path& final_path,
                                           std::string_view part_suffix) {
  auto state = stored_resume_state(item);
  if (!state || !has_own_part_file(*state, part_suffix)) return std::nullopt;
  std::filesystem::path to = engine::naming::os_string_concat(final_path, part_suffix);
  if (to.lexically_normal() == state->part_path.lexically_normal()) return std::nullopt;
  return PartFileMove{state->part_path, std::move(to)};
}

void set_stored_final_path(store::DownloadItem& item, const std::filesystem::path& final_path,
                           std::string_view part_suffix) {
  auto state = stored_resume_state(item);
  if (!state) return;
  if (has_own_part_file(*state, part_suffix)) state->part_path = engine::naming::os_string_concat(final_path, part_suffix);
  state->final_path = final_path;
  if (auto written = state->to_value()) item.resume = std::move(*written);
}

}  // namespace nuvex::core::manager::jobs
