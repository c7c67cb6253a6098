#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "testing/http_server/headers.hpp"

namespace nuvex::testing::http_server {

// Where a reply's body waits: after `after` body bytes, until the test opens gate `number`.
struct ReplyGate {
  std::size_t after = 0;
  std::size_t number = 0;
};

// What the scripted server does with one request. A default Reply serves the path's Content
// (honouring Range and If-Range); the factories answer something else, and the modifiers inject
// faults into either. Modifiers chain: Reply().ignore_range().cut_after(100).
//
//   Reply::with_status(503).retry_after(2)          503 with Retry-After
//   Reply().ignore_range()                          200 with the whole body instead of 206
//   Reply().content_range_start(10)                 206 whose Content-Range (and bytes) start at 10
//   Reply().content_range_total(999)                206 claiming a wrong total size
//   Reply().cut_after(1000)                         closes after 1000 body bytes
//   Reply().stall_after(1000)                       sends 1000 body bytes, then holds the connection
//                                                   until release_stalls() or the server stops
//   Reply::reset_connection() / Reply().reset_after(n)  TCP reset before the answer / after n bytes
//   Reply::no_answer()                              reads the request, then silence (a stall)
//   Reply().gate_after(1000, 1)                     sends 1000 body bytes, then the rest once the
//                                                   test calls open_gate(1)
//   Reply().trickle(4096)                           body paced at 4096 bytes a second
//   Reply::redirect_to("/next", 301)                redirect (chains: one per path)
//   Reply().gzip()                                  body sent with Content-Encoding: gzip
//   Reply().chunked(512)                            body sent in chunks, without Content-Length
//   Reply::html_page("<html>...")                   200 text/html instead of the content
//   Reply::challenge({"Basic realm=\"r\"", "Digest ..."})  401 with one WWW-Authenticate each
class Reply {
 public:
  Reply() = default;

  // Answers `code` with `body` (default: the reason phrase) instead of the content.
  static Reply with_status(int code, std::optional<std::string> body = std::nullopt);
  // Answers 200 with `body` instead of the content.
  static Reply text(std::string body, std::string content_type = "text/plain");
  static Reply html_page(std::string page);
  static Reply redirect_to(std::string location, int code = 302);
  // 401 (or `code`) with one WWW-Authenticate field per entry, in order.
  static Reply challenge(std::vector<std::string> www_authenticate, int code = 401);
  // Resets the connection (RST) after reading the request, answering nothing.
  static Reply reset_connection();
  // Reads the request and answers nothing, holding the connection like a stall (see
  // release_stalls); then closes it.
  static Reply no_answer();

  // Adds a field; the first use of a name replaces the server's own field of that name.
  Reply& header(std::string name, std::string value);
  // Leaves out a field the server would send (without Content-Length the body ends at close).
  Reply& without_header(std::string name);
  Reply& retry_after(std::string value);
  Reply& retry_after(long seconds) { return retry_after(std::to_string(seconds)); }
  Reply& ignore_range();
  Reply& content_range_start(std::uint64_t start);
  Reply& content_range_total(std::uint64_t total);
  Reply& cut_after(std::size_t body_bytes);
  Reply& stall_after(std::size_t body_bytes);
  Reply& reset_after(std::size_t body_bytes);
  Reply& trickle(std::size_t bytes_per_second);
  // Sends `body_bytes` of the body (0: the head alone), then waits, the connection open, until the
  // test opens gate `gate` (ScriptedServer::open_gate), and sends the rest as scripted.
  Reply& gate_after(std::size_t body_bytes, std::size_t gate);
  Reply& gzip();
  // Sends the body with Transfer-Encoding: chunked (chunks of `chunk_size`) instead of a
  // Content-Length; the byte counts of cut_after, stall_after and reset_after then count wire bytes.
  Reply& chunked(std::size_t chunk_size = 1024);
  Reply& close_connection();
  // For a challenge: a request whose Authorization equals `value` is served normally instead.
  Reply& unless_authorized(std::string value);

  // What was scripted (read by the server).
  std::optional<int> status_code;
  std::optional<std::string> body_text;
  std::string body_type = "text/plain";
  std::optional<std::string> location;
  std::vector<std::string> challenges;
  std::optional<std::string> accepted_authorization;
  Headers added_headers;
  std::vector<std::string> removed_headers;
  bool reset_first = false;
  bool hold_first = false;
  bool range_ignored = false;
  std::optional<std::uint64_t> claimed_range_start;
  std::optional<std::uint64_t> claimed_range_total;
  std::optional<std::size_t> cut_at;
  std::optional<std::size_t> stall_at;
  std::optional<std::size_t> reset_at;
  std::size_t trickle_rate = 0;
  std::optional<ReplyGate> gate;
  bool gzipped = false;
  std::size_t chunk_size = 0;  // 0: not chunked
  bool closes = false;
};

}  // namespace nuvex::testing::http_server
