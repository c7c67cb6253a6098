/*
 * Runs one line of harness input: words_of splits it, run_command picks the branch by the first
 * word, and the branch calls the core and prints a reply through the event log. Names not handled
 * here are offered to the command groups in turn, each of which reports whether the name was its
 * own. The id of the latest add is kept for the whole process, so that later lines can write "-"
 * instead of an id.
 */
#include "tools/vandu-core-harness/commands.hpp"

#include <algorithm>
#include <charconv>
#include <string>
#include <chrono>
#include <vector>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/quote.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "nuvex-core/manager/core/bootstrap.hpp"
#include "tools/vandu-core-harness/add_items_command.hpp"
#include "tools/vandu-core-harness/capture_commands.hpp"
#include "tools/vandu-core-harness/detail_commands.hpp"
#include "tools/vandu-core-harness/grabber_commands.hpp"
#include "tools/vandu-core-harness/item_edit_commands.hpp"
#include "tools/vandu-core-harness/media_commands.hpp"
#include "tools/vandu-core-harness/new_item.hpp"
#include "tools/vandu-core-harness/queue_commands.hpp"
#include "tools/vandu-core-harness/replies.hpp"
#include "tools/vandu-core-harness/settings_commands.hpp"
#include "tools/vandu-core-harness/video_commands.hpp"

namespace nuvex::tools::core_harness {

namespace {

using core::manager::core::Core;

// The words of a line; a last word that starts a JSON value ("{", "[" or a quote) is the rest of
// the line, read as JSON text.
std::vector<std::string> words_of(std::string_view line) {
  // For example, `open_batch {"title": "a b"}` gives two words, the second being the JSON text
  // with its blanks.
  std::vector<std::string> words;
  while (true) {
    line = text::trim_start(line);
    if (line.empty()) break;
    if (line.front() == '{' || line.front() == '[' || line.front() == '"') {
      auto value = json::parse(text::trim_end(line));
      const std::string* s = value ? value->as_string() : nullptr;
      // A JSON string is handed on unescaped, so `add "a b"` gives the word a b without quotes.
      // Objects and arrays stay as text, and so does text that does not parse, which leaves the
      // error to the command that reads it.
      words.emplace_back(s != nullptr ? *s : std::string(text::trim_end(line)));
      break;
    }
    // find_first_of gives npos when no blank follows; without the clamp to the line's length,
    // remove_prefix would be called with more than the line holds.
    std::size_t end = std::min(line.find_first_of(" \t"), line.size());
    words.emplace_back(line.substr(0, end));
    line.remove_prefix(end);
  }
  return words;
}

// The id the last `add` gave.
std::string& last_added() {
  // Empty until an add succeeds. It is returned by reference because add and add_items assign to
  // it.
  static std::string id;
  return id;
}

// "-" is the most recently added item.
std::string resolve_id(Core& core, std::string id) {
  if (id != "-") return id;
  // An id remembered from this run wins; before the first add, the last item of the bootstrap list
  // stands in. With no items at all the id is empty, and the command that asked gets to deal with
  // that.
  if (!last_added().empty()) return last_added();
  auto boot = core.bootstrap();
  return boot.items.empty() ? std::string() : boot.items.back().id;
}

std::vector<std::string> ids_of(Core& core, const std::vector<std::string>& words) {
  std::vector<std::string> ids;
  // Starts at 1 to skip the command name. Each "-" is resolved separately, and repeated ids stay
  // repeated.
  for (std::size_t i = 1; i < words.size(); ++i) ids.push_back(resolve_id(core, words[i]));
  return ids;
}

void add(const std::vector<std::string>& words, Core& core, EventLog& events) {
  if (words.size() < 2) return reply_error(events, words[0], "usage: add URL [QUEUE]");
  std::optional<std::string> queue = words.size() > 2 ? std::optional<std::string>(words[2]) : std::nullopt;
  // The list holds one new item, and the code below takes the first item of the result as the one
  // added. On an error last_added() keeps its earlier value, so "-" still means the previous item.
  auto added = core.insert_new_items({new_item(core, words[1], std::move(queue))});
  if (!added) return reply_error(events, words[0], added.error());
  last_added() = added->front().id;
  reply_record(events, words[0], added->front());
}

void add_items(const std::vector<std::string>& words, Core& core, EventLog& events) {
  if (words.size() != 2) return reply_error(events, words[0], "usage: add_items JSON");
  auto added = add_items_from_json(core, words[1]);
  if (!added) return reply_error(events, words[0], added.error());
  // After several items "-" means the last of them. An empty list leaves the remembered id alone,
  // and back() must not be called on it.
  if (!added->empty()) last_added() = added->back().id;
  reply_record(events, words[0], *added);
}

void wait_for(const std::vector<std::string>& words, EventLog& events) {
  if (words.size() < 2) return reply_error(events, words[0], "usage: wait_for TYPE [SECONDS]");
  double seconds = 10;
  if (words.size() > 2) {
    auto [end, ec] = std::from_chars(words[2].data(), words[2].data() + words[2].size(), seconds);
    // The whole word has to be a number: "2.5" is accepted, while "2s" leaves `end` before the
    // last character and is refused.
    if (ec != std::errc{} || end != words[2].data() + words[2].size() || seconds < 0) {
      return reply_error(events, words[0], "SECONDS must be a number of seconds");
    }
  }
  // The steady clock keeps the wait unaffected by changes to the system time. The cast is needed
  // because a duration counted in double does not convert implicitly to the clock's integer ticks.
  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
  if (auto envelope = events.take(words[1], deadline)) return reply_ok(events, words[0], *envelope);
  reply_error(events, words[0], "no " + words[1] + " event in time");
}

// delete_items [--files] [--permanent] ID...
void delete_items(const std::vector<std::string>& words, Core& core, EventLog& events) {
  bool files = false;
  bool permanent = false;
  std::vector<std::string> ids;
  // Flags may stand before, between or after the ids, since each word is looked at on its own.
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (words[i] == "--files") {
      files = true;
    } else if (words[i] == "--permanent") {
      permanent = true;
    } else {
      ids.push_back(resolve_id(core, words[i]));
    }
  }
  // Flags alone are refused here, before the core is called.
  if (ids.empty()) return reply_error(events, words[0], "usage: delete_items [--files] [--permanent] ID...");
  if (auto done = core.delete_items(ids, files, permanent); !done) return reply_error(events, words[0], done.error());
  reply_ok(events, words[0], "null");
}

}  // namespace

// Gives false when the harness should stop reading lines, which is the case after quit and
// shutdown. Failed and unknown commands print an error and give true, so a test can go on after
// them.
bool run_command(std::string_view line, Core& core, EventLog& events) {
  std::vector<std::string> words = words_of(line);
  // A blank line is skipped without a reply.
  if (words.empty()) return true;
  const std::string& cmd = words[0];
  if (cmd == "quit") return false;
  if (cmd == "bootstrap") {
    reply_record(events, cmd, core.bootstrap());
  } else if (cmd == "settings") {
    reply_record(events, cmd, core.settings());
  } else if (cmd == "item") {
    if (words.size() < 2) {
      reply_error(events, cmd, "usage: item ID");
    } else if (auto item = core.item(resolve_id(core, words[1]))) {
      reply_record(events, cmd, *item);
    } else {
      reply_error(events, cmd, "no item " + words[1]);
    }
  } else if (cmd == "wait_for") {
    wait_for(words, events);
  } else if (cmd == "ipc_port") {
    auto port = core.ipc_port();
    // Without a port the reply is null, still an ok reply and not an error.
    reply_ok(events, cmd, port ? std::to_string(*port) : "null");
  } else if (cmd == "checkpoint") {
    core.checkpoint_jobs();
    reply_ok(events, cmd, "null");
  } else if (cmd == "shutdown") {
    core.shutdown();
    reply_ok(events, cmd, "null");
    return false;  // the harness ends after its shutdown
  } else if (cmd == "add") {
    add(words, core, events);
  } else if (cmd == "add_items") {
    add_items(words, core, events);
  } else if (cmd == "start_items") {
    core.start_items(ids_of(core, words));
    reply_ok(events, cmd, "null");
  } else if (cmd == "pause_items") {
    core.pause_items(ids_of(core, words));
    reply_ok(events, cmd, "null");
  } else if (cmd == "pause_all") {
    core.pause_all();
    reply_ok(events, cmd, "null");
  } else if (cmd == "resume_all") {
    core.resume_all();
    reply_ok(events, cmd, "null");
  } else if (cmd == "redownload") {
    if (words.size() < 2) {
      reply_error(events, cmd, "usage: redownload ID");
    } else if (auto done = core.redownload(resolve_id(core, words[1])); done) {
      reply_ok(events, cmd, "null");
    } else {
      reply_error(events, cmd, done.error().chain());
    }
  } else if (cmd == "delete_items") {
    delete_items(words, core, events);
  } else if (cmd == "remove_deleted_files") {
    reply_ok(events, cmd, std::to_string(core.remove_deleted_files()));
  } else if (run_capture_command(words, core, events)) {
  } else if (run_video_command(words, core, events)) {
  } else if (run_media_command(words, core, events)) {
  } else if (run_grabber_command(words, core, events)) {
  } else if (run_queue_command(words, core, events, [&core](std::string id) { return resolve_id(core, std::move(id)); })) {
  } else if (!run_settings_command(words, core, events) &&
             !run_item_edit_command(words, core, events, [&core](const std::string& id) { return resolve_id(core, id); }) &&
             !run_detail_command(words, ids_of(core, words), core, events)) {
    // Reached only when every command group has returned false. The groups print their own replies
    // from within the conditions above, so the empty branches have nothing left to do, and the
    // order of the conditions decides which group sees a name first.
    reply_error(events, cmd, "unknown command");
  }
  return true;
}

}  // namespace nuvex::tools::core_harness
