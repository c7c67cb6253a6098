/*
 * Matches the first word against two item commands, so `words` must not be empty. A recognised
 * command gets one reply even when its arguments are wrong; an unmatched one prints nothing and
 * returns false.
 */
#include "tools/vandu-core-harness/detail_commands.hpp"

#include "tools/vandu-core-harness/replies.hpp"

#include "nuvex-core/manager/core/item_details.hpp"

namespace nuvex::tools::core_harness {

bool run_detail_command(const std::vector<std::string>& words, const std::vector<std::string>& ids,
                        core::manager::core::Core& core, EventLog& events) {
  const std::string& cmd = words[0];
  if (cmd == "item_details") {
    if (ids.size() != 1) {
      reply_error(events, cmd, "usage: item_details ID");
    } else if (auto details = core.item_details(ids[0])) {
      reply_record(events, cmd, *details);
    } else {
      reply_ok(events, cmd, "null");
    }
    return true;
  }
  if (cmd == "restore_items") {
    // The id count is not checked, so zero ids and many ids both end in the same null reply.
    core.restore_items(ids);
    reply_ok(events, cmd, "null");
    return true;
  }
  return false;
}

}  // namespace nuvex::tools::core_harness
