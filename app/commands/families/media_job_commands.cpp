#include "app/commands/families/common_args.hpp"
#include "app/commands/families/families.hpp"

// Media jobs (conversion, shrinking, packing). Media post-processing is not in this build: each
// command reads its arguments and refuses.
namespace nuvex::app::commands {

namespace {

struct MediaPlanArgs {
  std::vector<json::Value> files;
  std::uint64_t target_bytes = 0;
};
constexpr auto json_record(std::type_identity<MediaPlanArgs>) {
  using A = MediaPlanArgs;
  return json::record<A>("MediaPlanArgs", json::field("files", &A::files), json::field("targetBytes", &A::target_bytes));
}

constexpr CommandDescriptor kMediaJobCommands[] = {
    unavailable<MediaPlanArgs>("media_plan", Runs::sync),
    unavailable("media_jobs", Runs::sync),
    unavailable<IdArgs>("media_cancel", Runs::sync),
    unavailable("media_clear", Runs::sync),
};

}  // namespace

std::span<const CommandDescriptor> media_job_commands() { return kMediaJobCommands; }

}  // namespace nuvex::app::commands
