#pragma once

#include <string>
#include <vector>

namespace nuvex::engine::http {

// What went wrong inside the HTTP client.
enum class ClientErrorKind {
  Build,     // the request could not be built (bad URL, bad header value)
  Redirect,  // the redirect handling gave up (too many redirects)
  Connect,   // connecting, TLS or proxy failed
  Certificate,  // the server's certificate did not verify, or the CA file cannot be used
  Body,      // reading the response failed
  Stopped,   // the caller's stop token ended the exchange
  Other,
};

// One error in a chain of causes.
struct ErrorCause {
  std::string text;
  bool timed_out = false;  // an I/O time-out or the client's own time-out
  bool operator==(const ErrorCause&) const = default;
};

// A failure of the HTTP client: its own text and its chain of causes, outermost first.
struct ClientError {
  ClientErrorKind kind = ClientErrorKind::Other;
  std::string text;
  bool timed_out = false;
  std::vector<ErrorCause> causes;

  // The error itself or any of its causes is a time-out.
  bool is_timeout() const;
  bool operator==(const ClientError&) const = default;
};

// The error's text followed by ": " and each cause's text, skipping a cause whose text is
// already part of the text built so far.
std::string error_chain_text(const std::string& text, const std::vector<std::string>& causes);
std::string error_chain_text(const ClientError& error);

}  // namespace nuvex::engine::http
