/*
 * Describes the JSON parameters of the add commands as plain structs, each paired with a
 * json_record overload that ties its members to their keys. A command handler takes the struct as
 * its argument type, as the batch handlers do with TextCall, PatternCall and BatchDecisionCall.
 * The key strings are the contract with the pages, so a member can be renamed freely but a key
 * cannot.
 */
#pragma once

#include <optional>
#include <string>
#include <type_traits>

#include "app/commands/arguments.hpp"
#include "app/records/add_url_args.hpp"
#include "nuvex-core/capture/sniffed_stream.hpp"
#include "nuvex-core/manager/capture/batch_decision.hpp"
#include "nuvex-core/manager/capture/capture_decision.hpp"
#include "nuvex-core/manager/capture/video_decision.hpp"

// The parameters of the add commands that carry a record, each under its one key.
namespace nuvex::app::commands::add {

// add_url: `args`.
struct AddUrlCall {
  // The record sits under its key instead of being spread over the top level: {"args": {...}}.
  records::AddUrlArgs args;
};
// The parameter carries no data and serves to pick the overload by type. Argument-dependent lookup
// finds it through the struct's namespace, so the two must stay in the same one.
constexpr auto json_record(std::type_identity<AddUrlCall>) {
  return json::record<AddUrlCall>("AddUrlCall", json::field("args", &AddUrlCall::args));
}

// reprobe_capture: `id`, and the credentials to try (null or missing: none).
struct ReprobeCall {
  std::string id;
  // Being optional is what allows this key and the password to be null or missing, while the plain
  // `id` has to be there.
  std::optional<std::string> username;
  std::optional<std::string> password;
};
constexpr auto json_record(std::type_identity<ReprobeCall>) {
  using C = ReprobeCall;
  return json::record<C>("ReprobeCall", json::field("id", &C::id), json::field("username", &C::username),
                         json::field("password", &C::password));
}

// confirm_capture: `decision`.
struct CaptureDecisionCall {
  // This call and the batch and video ones share the key "decision" but hold different records, so
  // a payload has meaning only together with its command.
  core::manager::capture::CaptureDecision decision;
};
constexpr auto json_record(std::type_identity<CaptureDecisionCall>) {
  return json::record<CaptureDecisionCall>("CaptureDecisionCall",
                                           json::field("decision", &CaptureDecisionCall::decision));
}

// confirm_batch: `decision`.
struct BatchDecisionCall {
  // Goes to the Core whole; the command answers with the number of downloads added, or with the
  // Core's error text.
  core::manager::capture::BatchDecision decision;
};
constexpr auto json_record(std::type_identity<BatchDecisionCall>) {
  return json::record<BatchDecisionCall>("BatchDecisionCall", json::field("decision", &BatchDecisionCall::decision));
}

// confirm_video: `decision`.
struct VideoDecisionCall {
  core::manager::capture::VideoDecision decision;
};
constexpr auto json_record(std::type_identity<VideoDecisionCall>) {
  return json::record<VideoDecisionCall>("VideoDecisionCall", json::field("decision", &VideoDecisionCall::decision));
}

// batch_from_text: `text`.
struct TextCall {
  // Free text that extract_links searches; when it finds no link the command fails with "No
  // addresses found" and opens no batch.
  std::string text;
};
constexpr auto json_record(std::type_identity<TextCall>) {
  return json::record<TextCall>("TextCall", json::field("text", &TextCall::text));
}

// batch_from_pattern: `pattern`, as typed (not trimmed).
struct PatternCall {
  // Reaches the Core unchanged, so stray spaces count as part of the pattern and any complaint
  // about them comes from there.
  std::string pattern;
};
constexpr auto json_record(std::type_identity<PatternCall>) {
  return json::record<PatternCall>("PatternCall", json::field("pattern", &PatternCall::pattern));
}

// add_stream: `args`.
struct StreamCall {
  // The record comes from the core's capture code, so its own keys are defined there and only the
  // outer one here.
  nuvex::core::capture::StreamArgs args;
};
constexpr auto json_record(std::type_identity<StreamCall>) {
  return json::record<StreamCall>("StreamCall", json::field("args", &StreamCall::args));
}

}  // namespace nuvex::app::commands::add
