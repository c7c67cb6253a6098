/*
 * Looks for a time-out anywhere in a client failure's chain of causes, and joins the chain into
 * one line of text.
 */
#include "nuvex-engine/http/client/client_error.hpp"

#include <algorithm>

namespace nuvex::engine::http {

bool ClientError::is_timeout() const {
  return timed_out || std::any_of(causes.begin(), causes.end(), [](const ErrorCause& c) { return c.timed_out; });
}

std::string error_chain_text(const std::string& text, const std::vector<std::string>& causes) {
  std::string out = text;
  for (const std::string& cause : causes) {
    // Text "a: b" with causes "b" and "c" gives "a: b: c"; an empty cause is always found, so it
    // adds nothing.
    if (out.find(cause) != std::string::npos) continue;
    out += ": ";
    out += cause;
  }
  return out;
}

std::string error_chain_text(const ClientError& error) {
  std::vector<std::string> causes;
  causes.reserve(error.causes.size());
  for (const ErrorCause& c : error.causes) causes.push_back(c.text);
  return error_chain_text(error.text, causes);
}

}  // namespace nuvex::engine::http
