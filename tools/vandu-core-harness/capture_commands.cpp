/*
 * Maps the words of one command line to a call on the core and prints the outcome through the
 * event log. run_capture_command first offers the words to run_batch_or_video and then goes
 * through its own chain of names. Commands with a JSON argument go through with_json, which checks
 * the word count and parses before the core is called; reply_result then prints either the value
 * or the error. Nothing is kept between calls, so an id printed by one command has to be passed
 * back in by the next.
 */
#include "tools/vandu-core-harness/capture_commands.hpp"

#include <charconv>
#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>

#include "nuvex-base/json/quote.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-core/capture/pending_batch.hpp"
#include "nuvex-core/capture/pending_capture.hpp"
#include "nuvex-core/capture/sniffed_stream.hpp"
#include "nuvex-core/manager/capture/batch_decision.hpp"
#include "nuvex-core/manager/capture/capture_decision.hpp"
#include "nuvex-core/manager/capture/new_download.hpp"
#include "nuvex-core/manager/capture/torrent_addition.hpp"
#include "nuvex-core/manager/capture/video_decision.hpp"
#include "nuvex-core/manager/core/zip_entry_view.hpp"
#include "nuvex-core/manager/peek/peek_error.hpp"
#include "tools/vandu-core-harness/replies.hpp"

namespace nuvex::tools::core_harness {

namespace {

using core::manager::core::Core;
namespace rules = core::capture;
namespace mcap = core::manager::capture;

// open_batch's argument.
struct BatchLine {
  std::string title;
  std::optional<std::string> page_url;
  std::vector<rules::BatchEntry> entries;
};

constexpr auto json_record(std::type_identity<BatchLine>) {
  using json::field;
  // With defaulted(), keys may be left out: {} reads as an empty title, no page address and no
  // entries.
  return json::record<BatchLine>("BatchLine", field("title", &BatchLine::title),
                                 field("pageUrl", &BatchLine::page_url), field("entries", &BatchLine::entries))
      .defaulted();
}

template <typename T>
void reply_result(EventLog& events, const std::string& cmd, const std::expected<T, std::string>& result) {
  // reply_error's result is returned only to leave early; exactly one of the two replies is
  // printed.
  if (!result) return reply_error(events, cmd, result.error());
  reply_record(events, cmd, *result);
}

// Reads the JSON argument and runs `act` on it.
template <typename Arg, typename Act>
void with_json(const std::vector<std::string>& words, EventLog& events, std::string_view usage, Act&& act) {
  // The line splitter hands over a JSON argument as one last word, blanks included, so any other
  // count means that the JSON is missing or that something stands before it.
  if (words.size() != 2) return reply_error(events, words[0], usage);
  auto arg = json::read_text<Arg>(words[1]);
  if (!arg) return reply_error(events, words[0], arg.error().message());
  // `act` runs before this function returns, which is why the callers' lambdas may hold cmd, core
  // and events by reference. It also has to print the reply for the success case, as nothing is
  // printed here.
  act(std::move(*arg));
}

// The result says whether the name was recognised, not whether the command worked: a usage or core
// error is printed and still gives true. Returning false after a reply would let the caller try
// the same words again and print a second one.
bool run_batch_or_video(const std::vector<std::string>& words, Core& core, EventLog& events) {
  const std::string& cmd = words[0];
  const bool one_word = words.size() == 2;
  if (cmd == "add_stream") {
    with_json<rules::StreamArgs>(words, events, "usage: add_stream JSON",
                                 [&](rules::StreamArgs args) { reply_result(events, cmd, core.add_stream(args)); });
  } else if (cmd == "open_batch") {
    with_json<BatchLine>(words, events, "usage: open_batch JSON", [&](BatchLine line) {
      reply_record(events, cmd, core.open_batch(std::move(line.title), std::move(line.page_url), std::move(line.entries)));
    });
  } else if (cmd == "batch_from_pattern") {
    // The comma operator prints the error and then returns true, as the command was recognised
    // even though its arguments were not accepted.
    if (!one_word) return reply_error(events, cmd, "usage: batch_from_pattern PATTERN"), true;
    reply_result(events, cmd, core.batch_from_pattern(words[1]));
  } else if (cmd == "get_batch" || cmd == "cancel_batch" || cmd == "get_video" || cmd == "cancel_video") {
    if (!one_word) return reply_error(events, cmd, "usage: " + cmd + " ID"), true;
    // The four ID commands share one usage check. The get commands print what the core returns;
    // the cancel commands print null, which says only that the call was made.
    if (cmd == "get_batch") reply_record(events, cmd, core.get_batch(words[1]));
    if (cmd == "get_video") reply_record(events, cmd, core.get_video(words[1]));
    if (cmd == "cancel_batch") core.cancel_batch(words[1]);
    if (cmd == "cancel_video") core.cancel_video(words[1]);
    if (cmd.starts_with("cancel")) reply_ok(events, cmd, "null");
  } else if (cmd == "confirm_batch") {
    with_json<mcap::BatchDecision>(words, events, "usage: confirm_batch JSON", [&](mcap::BatchDecision decision) {
      reply_result(events, cmd, core.confirm_batch(decision));
    });
  } else if (cmd == "add_torrent") {
    with_json<mcap::TorrentAddition>(words, events, "usage: add_torrent JSON", [&](mcap::TorrentAddition torrent) {
      reply_result(events, cmd, core.add_torrent(torrent));
    });
  } else if (cmd == "confirm_video") {
    // Answered like the page's command: the number of downloads made.
    with_json<mcap::VideoDecision>(words, events, "usage: confirm_video JSON", [&](mcap::VideoDecision decision) {
      auto added = core.confirm_video(decision);
      if (!added) return reply_error(events, cmd, added.error());
      // Only the count goes out, not the items: three downloads made are answered with 3.
      reply_ok(events, cmd, std::to_string(added->size()));
    });
  } else if (cmd == "open_video_url") {
    if (!one_word) return reply_error(events, cmd, "usage: open_video_url URL"), true;
    reply_record(events, cmd, core.open_video_url(words[1], std::nullopt, {}, std::nullopt, std::nullopt));
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool run_capture_command(const std::vector<std::string>& words, Core& core, EventLog& events) {
  // Nothing has been printed when this gives false, so the chain below can still answer the
  // command.
  if (run_batch_or_video(words, core, events)) return true;
  const std::string& cmd = words[0];
  if (cmd == "add_url") {
    if (words.size() < 2 || words.size() > 3) return reply_error(events, cmd, "usage: add_url URL [SOURCE]"), true;
    // The bare word is put in quotes so that the JSON reader can match it against the
    // CaptureSource names; an unknown name becomes a reading error. Without the word the source is
    // `manual`.
    auto source = words.size() == 3 ? json::read_text<rules::CaptureSource>(json::quoted(words[2]))
                                    : json::Result<rules::CaptureSource>(rules::CaptureSource::manual);
    if (!source) return reply_error(events, cmd, source.error().message()), true;
    mcap::NewDownload addition;
    addition.url = words[1];
    reply_record(events, cmd, core.add_url(std::move(addition), *source));
  } else if (cmd == "get_capture" || cmd == "cancel_capture" || cmd == "confirm_silently") {
    if (words.size() != 2) return reply_error(events, cmd, "usage: " + cmd + " ID"), true;
    if (cmd == "get_capture") reply_record(events, cmd, core.get_capture(words[1]));
    if (cmd == "confirm_silently") reply_result(events, cmd, core.confirm_capture_silently(words[1]));
    if (cmd == "cancel_capture") {
      core.cancel_capture(words[1]);
      reply_ok(events, cmd, "null");
    }
  } else if (cmd == "reprobe_capture") {
    if (words.size() < 2 || words.size() > 4) return reply_error(events, cmd, "usage: reprobe_capture ID [USER [PASS]]"), true;
    // A word left out becomes nullopt rather than an empty string, so the core can tell "no user
    // given" from an empty one. A password can only follow a user, since the words are taken by
    // position.
    std::optional<std::string> user = words.size() > 2 ? std::optional<std::string>(words[2]) : std::nullopt;
    std::optional<std::string> pass = words.size() > 3 ? std::optional<std::string>(words[3]) : std::nullopt;
    core.reprobe_capture(words[1], std::move(user), std::move(pass));
    reply_ok(events, cmd, "null");
  } else if (cmd == "confirm_capture") {
    with_json<mcap::CaptureDecision>(words, events, "usage: confirm_capture JSON",
                                     [&](mcap::CaptureDecision decision) {
                                       reply_result(events, cmd, core.confirm_capture(decision));
                                     });
  } else if (cmd == "zip_contents") {
    if (words.size() != 2) return reply_error(events, cmd, "usage: zip_contents ID"), true;
    auto views = core.zip_contents(words[1]);
    // Peek failures arrive as a peek_error value, not as text, so they are put into words here
    // instead of going through reply_result.
    if (!views) return reply_error(events, cmd, std::string(core::manager::peek::peek_error_text(views.error()))), true;
    reply_record(events, cmd, *views);
  } else if (cmd == "extract_zip") {
    std::uint32_t index = 0;
    // `digits` stays null unless there are exactly four words, so the test below covers the word
    // count too, and words[3] exists once it has passed. An INDEX such as "1x" stops the parse
    // before the end of the word and gets the usage reply.
    const std::string* digits = words.size() == 4 ? &words[2] : nullptr;
    if (!digits || std::from_chars(digits->data(), digits->data() + digits->size(), index).ptr != digits->data() + digits->size()) {
      return reply_error(events, cmd, "usage: extract_zip ID INDEX DIR"), true;
    }
    auto saved = core.extract_zip_file(words[1], index, std::filesystem::path(words[3]));
    if (!saved) return reply_error(events, cmd, std::string(core::manager::peek::peek_error_text(saved.error()))), true;
    reply_ok(events, cmd, json::quoted(saved->string()));
  } else if (cmd == "add_copied_links") {
    // Passes on the words after the command name; with no links given the range is empty, and the
    // core still gets the call.
    reply_result(events, cmd, core.add_copied_links({words.begin() + 1, words.end()}));
  } else {
    return false;
  }
  return true;
}

}  // namespace nuvex::tools::core_harness
