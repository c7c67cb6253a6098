/*
 * Turns the site-grabber command words into calls on the Core and its store, and prints one reply
 * for each recognised command. Argument errors are answered here and still return true, because
 * the command was recognised; false is kept for words that belong to no command in the chain.
 */
#include "tools/vandu-core-harness/grabber_commands.hpp"

#include <optional>
#include <string>

#include "nuvex-base/json/records.hpp"
#include "nuvex-core/grabber/grabber_config.hpp"
#include "nuvex-core/store/record_json.hpp"
#include "nuvex-core/store/store.hpp"
#include "tools/vandu-core-harness/replies.hpp"

namespace nuvex::tools::core_harness {

namespace {

// The JSON argument of start_grabber. `project_id` is optional, so a request that names no project
// stays distinct from one with an empty id.
struct StartArgs {
  std::optional<std::string> project_id;
  std::string name;
  core::grabber::GrabberConfig config;
};
constexpr auto json_record(std::type_identity<StartArgs>) {
  using A = StartArgs;
  return json::record<A>("StartArgs", json::field("projectId", &A::project_id), json::field("name", &A::name),
                         json::field("config", &A::config))
      .defaulted();
}

}  // namespace

bool run_grabber_command(const std::vector<std::string>& words, core::manager::core::Core& core, EventLog& events) {
  const std::string& cmd = words[0];
  if (cmd == "start_grabber") {
    // The whole JSON text has to arrive as the single word after the command; a text split into
    // more words gets the usage reply.
    if (words.size() != 2) {
      reply_error(events, cmd, "usage: start_grabber JSON");
      return true;
    }
    auto args = json::read_text<StartArgs>(words[1]);
    if (!args) {
      reply_error(events, cmd, args.error().message());
      return true;
    }
    // `args` is local and not read again, so its fields are moved out.
    auto project = core.start_grabber(std::move(args->project_id), std::move(args->name), std::move(args->config));
    if (project) {
      reply_record(events, cmd, *project);
    } else {
      reply_error(events, cmd, project.error());
    }
  } else if (cmd == "stop_grabber" || cmd == "delete_grabber_project") {
    // Both commands take exactly one id, so they share this check, and the usage text is built
    // from `cmd` to name the one typed.
    if (words.size() != 2) {
      reply_error(events, cmd, "usage: " + cmd + " ID");
      return true;
    }
    if (cmd == "stop_grabber") {
      core.stop_grabber(words[1]);
      reply_ok(events, cmd, "null");
    } else if (auto deleted = core.delete_grabber_project(words[1]); deleted) {
      reply_ok(events, cmd, "null");
    } else {
      reply_error(events, cmd, deleted.error());
    }
  } else if (cmd == "grabber_projects") {
    auto projects = core.store().load_grabber_projects();
    // A load that fails is replied as an empty list, so this command reports no error of its own.
    reply_record(events, cmd, projects ? *projects : std::vector<core::store::GrabberProject>{});
  } else {
    return false;
  }
  return true;
}

}  // namespace nuvex::tools::core_harness
