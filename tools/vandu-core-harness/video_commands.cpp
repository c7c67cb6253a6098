/*
 * Answers probe_video by passing the address and an optional context to the core and printing what
 * the probe returns.
 */
#include "tools/vandu-core-harness/video_commands.hpp"

#include "nuvex-base/json/records.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-video/records/request_context.hpp"
#include "tools/vandu-core-harness/replies.hpp"

namespace nuvex::tools::core_harness {

bool run_video_command(const std::vector<std::string>& words, core::manager::core::Core& core, EventLog& events) {
  const std::string& cmd = words[0];
  if (cmd != "probe_video") return false;
  if (words.size() < 2 || words.size() > 3) {
    reply_error(events, cmd, "usage: probe_video URL [CONTEXT-JSON]");
    return true;
  }
  // With two words this default context goes to the probe as it is. With three it is replaced, and
  // JSON that does not read ends the command before any probe starts.
  video::records::RequestContext context;
  if (words.size() == 3) {
    auto read = json::read_text<video::records::RequestContext>(words[2]);
    if (!read) {
      reply_error(events, cmd, read.error().message());
      return true;
    }
    context = std::move(*read);
  }
  auto probed = core.probe_video(words[1], context);
  if (!probed) {
    reply_error(events, cmd, probed.error());
  } else {
    // The probe's text goes in unquoted because it is already JSON.
    reply_ok(events, cmd, json::to_text(*probed));
  }
  return true;
}

}  // namespace nuvex::tools::core_harness
