#include "nuvex-engine/transfer/saved_state_check.hpp"

#include <system_error>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-engine/records/error_text.hpp"
#include "nuvex-engine/core/job/resume_check.hpp"

namespace nuvex::engine::transfer {

namespace {

constexpr std::string_view saved_state_check_log = "nuvex_engine::transfer";

SavedStateVerdict start_over(const records::ResumeState& state, std::string notice, std::string_view suffix) {
  if (is_own_part_file(state.part_path, state.final_path, suffix)) {
    std::error_code ec;
    std::filesystem::remove(state.part_path, ec);
  } else if (!state.part_path.empty()) {
    log::warn(saved_state_check_log, "saved part path is not this download's part file; left alone",
              {{"part_path", state.part_path.string()}, {"final_path", state.final_path.string()}});
  }
  std::optional<std::filesystem::path> final_path;
  if (!state.final_path.empty()) final_path = state.final_path;
  return SavedStateVerdict{std::nullopt, std::move(final_path), std::move(notice)};
}

}  // namespace

bool is_own_part_file(const std::filesystem::path& part_path, const std::filesystem::path& final_path,
                      std::string_view part_suffix) {
  if (part_path.empty() || final_path.empty() || part_suffix.empty()) return false;
  if (!final_path.has_filename() || !part_path.is_absolute() || !final_path.is_absolute()) return false;
  const auto part = part_path.lexically_normal();
  const auto expected = (final_path.lexically_normal().native() + std::string(part_suffix));
  return part.native() == expected && part.parent_path() == final_path.lexically_normal().parent_path();
}

SavedStateVerdict check_saved_state(std::optional<records::ResumeState> saved, std::string_view part_suffix,
                                    records::ResumeKind expected) {
  if (!saved) return {};
  if (saved->kind != expected || !saved->resumable) {
    return start_over(*saved, std::string(kCannotResumeNotice), part_suffix);
  }
  if (auto valid = core::validate_resume_state(*saved); !valid) {
    return start_over(*saved, records::short_text(valid.error()), part_suffix);
  }
  // A state whose part file lies elsewhere than beside its final file is not resumed either: the
  // engine would write into a file the download does not own.
  if (!is_own_part_file(saved->part_path, saved->final_path, part_suffix)) {
    return start_over(*saved, std::string(kCannotResumeNotice), part_suffix);
  }
  return SavedStateVerdict{std::move(saved), std::nullopt, std::nullopt};
}

}  // namespace nuvex::engine::transfer
