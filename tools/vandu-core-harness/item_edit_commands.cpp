/*
 * Edits items through the Core: one command patches a single item, the other moves a list of
 * items. Id words go through `resolve` before they reach the Core, while the JSON and the folder
 * are taken as typed.
 */
#include "tools/vandu-core-harness/item_edit_commands.hpp"

#include "tools/vandu-core-harness/replies.hpp"

#include "nuvex-core/manager/core/item_patch.hpp"

namespace nuvex::tools::core_harness {

bool run_item_edit_command(const std::vector<std::string>& words, core::manager::core::Core& core, EventLog& events,
                           const std::function<std::string(const std::string&)>& resolve) {
  const std::string& cmd = words[0];
  if (cmd == "update_item") {
    if (words.size() < 3) {
      reply_error(events, cmd, "usage: update_item ID JSON");
      return true;
    }
    auto patch = core::manager::core::read_item_patch(words[2]);
    if (!patch) {
      // The patch is parsed first, so a malformed one is reported without resolving the id or
      // touching the item.
      reply_error(events, cmd, patch.error().chain());
    } else if (auto updated = core.update_item(resolve(words[1]), *patch)) {
      reply_record(events, cmd, *updated);
    } else {
      reply_error(events, cmd, updated.error().chain());
    }
    return true;
  }
  if (cmd == "move_to_folder") {
    // Only DIR is required: with no ids after it, the Core is called with an empty list.
    if (words.size() < 2) {
      reply_error(events, cmd, "usage: move_to_folder DIR ID...");
      return true;
    }
    std::vector<std::string> ids;
    // Ids start at index 2, after the command and DIR: `move_to_folder /tmp a -` has four words
    // and gives two ids, in the order typed.
    for (std::size_t i = 2; i < words.size(); ++i) ids.push_back(resolve(words[i]));
    reply_record(events, cmd, core.move_to_folder(ids, words[1]));
    return true;
  }
  return false;
}

}  // namespace nuvex::tools::core_harness
