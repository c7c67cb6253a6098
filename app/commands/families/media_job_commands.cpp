#include <vector>

#include "app/commands/families/common_args.hpp"
#include "app/commands/families/families.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/media/records/media_job.hpp"
#include "nuvex-video/media/probe/media_file.hpp"
#include "nuvex-video/media/shrink/shrink_plan.hpp"

// Media jobs of the tools window (conversion, shrinking, packing): the shrink forecast, the job
// list, a job's cancel and the clearing of the ended jobs. Jobs start through media_start (the add
// family).
namespace nuvex::app::commands {

namespace {

using core::media::MediaJob;
using video::media::MediaFile;
using video::media::shrink::ShrinkPlan;

struct MediaPlanArgs {
  std::vector<MediaFile> files;
  std::uint64_t target_bytes = 0;
};
constexpr auto json_record(std::type_identity<MediaPlanArgs>) {
  using A = MediaPlanArgs;
  return json::record<A>("MediaPlanArgs", json::field("files", &A::files), json::field("targetBytes", &A::target_bytes));
}

// One plan per file, in their order; nothing is opened.
Handled<std::vector<ShrinkPlan>> media_plan(CommandContext&, const MediaPlanArgs& a) {
  std::vector<ShrinkPlan> plans;
  plans.reserve(a.files.size());
  for (const MediaFile& file : a.files) plans.push_back(video::media::shrink::plan_shrink(file, a.target_bytes));
  return plans;
}

Handled<std::vector<MediaJob>> media_jobs(CommandContext& c, const NoArgs&) { return c.core->media_jobs(); }

Handled<NoValue> media_cancel(CommandContext& c, const IdArgs& a) {
  c.core->media_cancel(a.id);
  return NoValue{};
}

Handled<std::vector<MediaJob>> media_clear(CommandContext& c, const NoArgs&) { return c.core->media_clear(); }

constexpr CommandDescriptor kMediaJobCommands[] = {
    command<&media_plan>("media_plan", Runs::sync),
    command<&media_jobs>("media_jobs", Runs::sync),
    command<&media_cancel>("media_cancel", Runs::sync),
    command<&media_clear>("media_clear", Runs::sync),
};

}  // namespace

std::span<const CommandDescriptor> media_job_commands() { return kMediaJobCommands; }

}  // namespace nuvex::app::commands
