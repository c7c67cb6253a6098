/*
 * Runs the media commands: the first word picks a branch, and the two commands that take JSON have
 * their own helpers. Planning works only on the request's own data and needs no Core, while
 * starting, listing, cancelling and clearing jobs go through it. The helpers print their own reply
 * on each path, so the dispatcher returns true after them whether they succeeded or not.
 */
#include "tools/vandu-core-harness/media_commands.hpp"

#include <cstdint>
#include <filesystem>
#include <type_traits>

#include "nuvex-base/json/records.hpp"
#include "nuvex-core/manager/core/media_inspect.hpp"
#include "nuvex-core/media/jobs/media_start.hpp"
#include "nuvex-core/media/records/media_request.hpp"
#include "nuvex-video/media/shrink/shrink_plan.hpp"
#include "tools/vandu-core-harness/replies.hpp"

namespace nuvex::tools::core_harness {

namespace {

using video::media::MediaFile;

// The JSON argument of media_plan: descriptions of files, not paths, and one size target in bytes
// that applies to each file separately.
struct PlanRequest {
  std::vector<MediaFile> files;
  std::uint64_t target_bytes = 0;
};
// The JSON keys are set here, not by the member names: `targetBytes` fills `target_bytes`.
constexpr auto json_record(std::type_identity<PlanRequest>) {
  return json::record<PlanRequest>("PlanRequest", json::field("files", &PlanRequest::files),
                                   json::field("targetBytes", &PlanRequest::target_bytes));
}

void media_plan(const std::vector<std::string>& words, EventLog& events) {
  if (words.size() != 2) return reply_error(events, words[0], "usage: media_plan JSON");
  auto request = json::read_text<PlanRequest>(words[1]);
  if (!request) return reply_error(events, words[0], request.error().message());
  std::vector<video::media::shrink::ShrinkPlan> plans;
  // Plans are added in request order, so plan i belongs to file i; an empty `files` gives an empty
  // list.
  for (const MediaFile& file : request->files) {
    plans.push_back(video::media::shrink::plan_shrink(file, request->target_bytes));
  }
  reply_record(events, words[0], plans);
}

void media_start(const std::vector<std::string>& words, core::manager::core::Core& core, EventLog& events) {
  if (words.size() != 2) return reply_error(events, words[0], "usage: media_start JSON");
  auto request = json::read_text<core::media::MediaRequest>(words[1]);
  if (!request) return reply_error(events, words[0], request.error().message());
  // `shared_from_this` needs a Core already owned by a shared_ptr, as the one from `start_core`
  // is; a Core on the stack would make it throw.
  auto jobs = core::media::media_start(core.shared_from_this(), *request);
  if (!jobs) return reply_error(events, words[0], jobs.error());
  reply_record(events, words[0], *jobs);
}

}  // namespace

bool run_media_command(const std::vector<std::string>& words, core::manager::core::Core& core, EventLog& events) {
  const std::string& cmd = words[0];
  if (cmd == "media_inspect") {
    // Skips the command word and takes the rest as paths; with none given, the list is empty and
    // is still passed on.
    std::vector<std::filesystem::path> paths(words.begin() + 1, words.end());
    reply_record(events, cmd, core::manager::core::media_inspect(core, paths));
  } else if (cmd == "media_plan") {
    media_plan(words, events);
  } else if (cmd == "media_start") {
    media_start(words, core, events);
  } else if (cmd == "media_jobs") {
    reply_record(events, cmd, core.media_jobs());
  } else if (cmd == "media_cancel") {
    if (words.size() != 2) {
      reply_error(events, cmd, "usage: media_cancel ID");
    } else {
      // Nothing is checked after the call, so the null reply says that the cancel was requested,
      // not that a job with this id existed.
      core.media_cancel(words[1]);
      reply_ok(events, cmd, "null");
    }
  } else if (cmd == "media_clear") {
    reply_record(events, cmd, core.media_clear());
  } else {
    return false;
  }
  return true;
}

}  // namespace nuvex::tools::core_harness
