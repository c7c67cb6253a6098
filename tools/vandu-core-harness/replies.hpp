/*
 * Formats the outcome of a command as one JSON object and prints it through the event log.
 */
#pragma once

#include <string>
#include <string_view>

#include "nuvex-base/json/quote.hpp"
#include "nuvex-base/json/records.hpp"
#include "tools/vandu-core-harness/event_log.hpp"

// The reply lines of the harness: {"reply":"<cmd>","ok":true,"result":...} or
// {"reply":"<cmd>","ok":false,"error":"..."}.
namespace nuvex::tools::core_harness {

// `result` is inserted as it stands, so it must already be valid JSON, such as null, true or a
// quoted string.
inline void reply_ok(EventLog& events, std::string_view cmd, std::string_view result) {
  events.print("{\"reply\":" + json::quoted(cmd) + ",\"ok\":true,\"result\":" + std::string(result) + "}");
}

// Takes plain text, unlike reply_ok's result, and quotes it here.
inline void reply_error(EventLog& events, std::string_view cmd, std::string_view error) {
  events.print("{\"reply\":" + json::quoted(cmd) + ",\"ok\":false,\"error\":" + json::quoted(error) + "}");
}

// A record that cannot be written as JSON turns into an error reply, even though the command
// itself has already run.
template <typename T>
void reply_record(EventLog& events, std::string_view cmd, const T& record) {
  auto text = json::write_text(record);
  if (text) {
    reply_ok(events, cmd, *text);
  } else {
    reply_error(events, cmd, text.error().message());
  }
}

}  // namespace nuvex::tools::core_harness
