/*
 * Runs the commands that change settings or move settings, lists and diagnostics through files,
 * printing one reply for each. Exports get their text from the core and then write it to the path;
 * imports read the whole file first and hand its text to the core. Diagnostics differ: the core is
 * given the path itself. A failure at any stage ends the command with an error reply.
 */
#include "tools/vandu-core-harness/settings_commands.hpp"

#include <fstream>
#include <optional>
#include <iterator>
#include <string_view>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-core/settings/exchange.hpp"
#include "tools/vandu-core-harness/replies.hpp"

namespace nuvex::tools::core_harness {

namespace {

using core::manager::core::Core;
using core::manager::core::CoreError;

// The text is produced before this is called, so a failed export is reported without touching the
// file at `path`.
void reply_written(EventLog& events, std::string_view cmd, const std::string& path,
                   const std::expected<std::string, CoreError>& text) {
  if (!text) return reply_error(events, cmd, text.error().chain());
  if (auto written = core::settings::write_export_file(path, *text); !written) {
    return reply_error(events, cmd, written.error());
  }
  reply_ok(events, cmd, "null");
}

// The whole file; none when it cannot be read.
std::optional<std::string> read_whole(const std::string& path) {
  // Binary mode hands the bytes over unchanged, with no line-ending translation.
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replies with the record the core returns from the import, not with the text that was read.
void import_settings(EventLog& events, std::string_view cmd, Core& core, const std::string& path) {
  std::optional<std::string> text = read_whole(path);
  if (!text) return reply_error(events, cmd, "cannot read " + path);
  auto imported = core.import_settings(*text);
  if (!imported) return reply_error(events, cmd, imported.error().chain());
  reply_record(events, cmd, *imported);
}

}  // namespace

bool run_settings_command(const std::vector<std::string>& words, Core& core, EventLog& events) {
  const std::string& cmd = words[0];
  if (cmd == "toggle_speed_limiter") {
    // The condition tests whether the call succeeded, not the new state: a limiter switched off
    // still gives an ok reply, with the result false.
    if (auto on = core.toggle_speed_limiter()) {
      reply_ok(events, cmd, *on ? "true" : "false");
    } else {
      reply_error(events, cmd, on.error().chain());
    }
    return true;
  }
  // A name listed here needs its own branch below, because the last branches handle
  // export_diagnostics without comparing the name; a new name without one would run that export.
  bool known = cmd == "update_settings" || cmd == "export_settings" || cmd == "import_settings" ||
               cmd == "export_list" || cmd == "import_list" || cmd == "export_diagnostics";
  if (!known) return false;
  // Comes after the name test, so a word belonging to another command group returns false rather
  // than drawing a usage error.
  if (words.size() < 2) {
    reply_error(events, cmd, "usage: " + cmd + (cmd == "update_settings" ? " JSON" : " PATH"));
    return true;
  }
  const std::string& arg = words[1];
  if (cmd == "update_settings") {
    auto patch = json::parse(arg);
    if (!patch) {
      reply_error(events, cmd, patch.error().message());
    } else if (auto updated = core.update_settings(*patch)) {
      reply_record(events, cmd, *updated);
    } else {
      reply_error(events, cmd, updated.error().chain());
    }
  } else if (cmd == "export_settings") {
    reply_written(events, cmd, arg, core.export_settings());
  } else if (cmd == "import_settings") {
    import_settings(events, cmd, core, arg);
  } else if (cmd == "export_list") {
    reply_written(events, cmd, arg, core.export_list());
  } else if (cmd == "import_list") {
    // `text` stays in scope through the whole if chain, which lets the next branch import it. An
    // unreadable file never reaches the core.
    if (std::optional<std::string> text = read_whole(arg); !text) {
      reply_error(events, cmd, "cannot read " + arg);
    } else if (auto added = core.import_list(*text); added) {
      // The result is the bare number the core returns, which is already valid JSON.
      reply_ok(events, cmd, std::to_string(*added));
    } else {
      reply_error(events, cmd, added.error());
    }
  } else if (auto written = core.export_diagnostics(arg); written) {
    reply_ok(events, cmd, "null");
  } else {
    reply_error(events, cmd, written.error().chain());
  }
  return true;
}

}  // namespace nuvex::tools::core_harness
