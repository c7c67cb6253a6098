/*
 * Turns typed queue and category commands into calls on the core and prints one reply line for
 * each command it recognises. The dispatcher at the end compares the first word with each name and
 * hands the rest to small helpers that read arguments or format results. A JSON argument is parsed
 * before the core is called, so a bad one changes nothing. Item ids pass through the caller's
 * resolver, while queue and category ids are used as typed.
 */
#include "tools/vandu-core-harness/queue_commands.hpp"

#include <charconv>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "nuvex-base/json/records.hpp"
#include "nuvex-core/store/record_json.hpp"
#include "tools/vandu-core-harness/replies.hpp"

namespace nuvex::tools::core_harness {

namespace {

using core::manager::core::Core;
using core::manager::core::CoreError;

// Resolves the words from index `first` onwards, in the order typed. With no words left the result
// is an empty list, which the callers still pass to the core.
std::vector<std::string> ids_from(const std::vector<std::string>& words, std::size_t first, const IdResolver& resolve) {
  std::vector<std::string> ids;
  for (std::size_t i = first; i < words.size(); ++i) ids.push_back(resolve(words[i]));
  return ids;
}

// Prints either the list or the error's full chain, so a command that can fail needs no branch of
// its own.
template <typename T>
void reply_list(EventLog& events, const std::string& cmd, const std::expected<std::vector<T>, CoreError>& list) {
  if (!list) return reply_error(events, cmd, list.error().chain());
  reply_record(events, cmd, *list);
}

// The record of the command's JSON argument, or a reply with the reading error.
template <typename T>
std::optional<T> read_argument(const std::vector<std::string>& words, EventLog& events, std::string_view usage) {
  // The JSON must arrive as a single word, so the count has to be exactly two. An empty return
  // means the error has already been printed, and the caller must not reply again.
  if (words.size() != 2) {
    reply_error(events, words[0], usage);
    return std::nullopt;
  }
  auto read = json::read_text<T>(words[1]);
  if (!read) {
    reply_error(events, words[0], read.error().message());
    return std::nullopt;
  }
  return std::move(*read);
}

void move_in_queue(const std::vector<std::string>& words, Core& core, EventLog& events, const IdResolver& resolve) {
  std::int64_t delta = 0;
  const std::string* text = words.size() > 1 ? &words[1] : nullptr;
  if (text == nullptr) return reply_error(events, words[0], "usage: move_in_queue DELTA ID...");
  // from_chars takes no leading '+'.
  std::string_view digits = *text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), delta);
  // Both checks are needed because from_chars stops at the first character it cannot use: "12x"
  // reads 12 without an error but ends before the x. Empty text, a lone "+" and a value beyond 64
  // bits set the error code instead.
  if (ec != std::errc{} || end != digits.data() + digits.size()) {
    return reply_error(events, words[0], "DELTA must be a whole number");
  }
  core.move_in_queue(ids_from(words, 2, resolve), delta);
  reply_ok(events, words[0], "null");
}

// [[id, "YYYY-MM-DD HH:MM" or null], ...]
std::string next_runs_json(const std::vector<std::pair<std::string, std::optional<std::string>>>& runs) {
  std::string out = "[";
  for (const auto& [id, next] : runs) {
    // The text holds just "[" before the first entry, so a longer one means an entry is already
    // there and a comma is due. No runs give "[]".
    if (out.size() > 1) out += ',';
    out += "[" + json::quoted(id) + "," + (next ? json::quoted(*next) : std::string("null")) + "]";
  }
  return out + "]";
}

}  // namespace

// Needs at least one word, since the first is read unchecked. True means the command was
// recognised and answered, even when the answer is an error.
bool run_queue_command(const std::vector<std::string>& words, Core& core, EventLog& events, const IdResolver& resolve) {
  const std::string& cmd = words[0];
  const bool one_id = cmd == "start_queue" || cmd == "stop_queue" || cmd == "delete_queue" || cmd == "delete_category";
  // Checked once here so that the four branches below can read words[1] directly.
  if (one_id && words.size() != 2) {
    reply_error(events, cmd, "usage: " + cmd + " ID");
    return true;
  }
  if (cmd == "start_queue") {
    core.start_queue(words[1]);
    reply_ok(events, cmd, "null");
  } else if (cmd == "stop_queue") {
    core.stop_queue(words[1]);
    reply_ok(events, cmd, "null");
  } else if (cmd == "delete_queue") {
    reply_list(events, cmd, core.delete_queue(words[1]));
  } else if (cmd == "delete_category") {
    reply_list(events, cmd, core.delete_category(words[1]));
  } else if (cmd == "upsert_queue") {
    if (auto queue = read_argument<core::store::Queue>(words, events, "usage: upsert_queue JSON")) {
      auto list = core.upsert_queue(std::move(*queue));
      core.arm_wake_timers();  // the edited schedule's timer follows it
      reply_record(events, cmd, list);
    }
  } else if (cmd == "next_schedule_runs") {
    reply_ok(events, cmd, next_runs_json(core.next_schedule_runs()));
  } else if (cmd == "cancel_post_action") {
    reply_ok(events, cmd, core.cancel_post_action() ? "true" : "false");
  } else if (cmd == "upsert_category") {
    if (auto category = read_argument<core::store::Category>(words, events, "usage: upsert_category JSON")) {
      reply_list(events, cmd, core.upsert_category(std::move(*category)));
    }
  } else if (cmd == "move_in_queue") {
    move_in_queue(words, core, events, resolve);
  } else if (cmd == "assign_to_queue") {
    if (words.size() < 2) {
      reply_error(events, cmd, "usage: assign_to_queue QUEUE|none ID...");
    } else {
      // The word "none" becomes an empty optional, so a queue whose id is literally "none" cannot
      // be named here.
      std::optional<std::string> queue = words[1] == "none" ? std::nullopt : std::optional<std::string>(words[1]);
      core.assign_to_queue(ids_from(words, 2, resolve), queue);
      reply_ok(events, cmd, "null");
    }
  } else {
    return false;
  }
  return true;
}

}  // namespace nuvex::tools::core_harness
