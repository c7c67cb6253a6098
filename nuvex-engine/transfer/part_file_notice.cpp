/*
 * Adapts the caller's part-file hook to the step that runs before a part file is created.
 */
#include "nuvex-engine/transfer/part_file_notice.hpp"

#include <utility>

namespace nuvex::engine::transfer {

storage::BeforePartFile part_file_notice(const core::OutputHooks& hooks, records::ResumeState facts) {
  if (!hooks.part_file) return {};
  facts.resumable = false;
  facts.segments.clear();
  return [hook = hooks.part_file, facts = std::move(facts)](const std::filesystem::path& final_path,
                                                            const std::filesystem::path& part_path) {
    // Copied on each call, since the captured facts are const and must stay unchanged for a
    // further part file.
    records::ResumeState state = facts;
    state.final_path = final_path;
    state.part_path = part_path;
    hook(state);
  };
}

}  // namespace nuvex::engine::transfer
