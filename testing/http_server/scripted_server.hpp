#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "testing/http_server/content.hpp"
#include "testing/http_server/reply.hpp"
#include "testing/http_server/request_log.hpp"
#include "testing/http_server/scenario.hpp"

namespace nuvex::testing::tls {
class TestCa;
}

namespace nuvex::testing::http_server {

struct ServerOptions {
  // Serve HTTPS with this CA's server certificate (the CA must outlive the server).
  const tls::TestCa* tls = nullptr;
};

// An HTTP/1.1 server on 127.0.0.1 with an ephemeral port, on its own threads (one accepts, one
// per connection), told exactly what to answer. Content, scripts and limits may change while it
// runs; they apply from the next request on. Keep-alive connections are served until a reply
// closes them. Several servers act as several origins (mirrors).
//
//   auto server = ScriptedServer::start().value();
//   server->serve("/f.bin", Content::of(bytes).with_etag("v1"));
//   server->script("/f.bin", {Reply::with_status(503).retry_after(1), Reply().cut_after(100)});
//   ... fetch server->url("/f.bin") ...
//   EXPECT_EQ(server->requests_for("/f.bin")[1].range, (ByteRange{100, std::nullopt}));
class ScriptedServer {
 public:
  static std::expected<std::unique_ptr<ScriptedServer>, std::string> start(ServerOptions options = {});
  // A started plain-HTTP server serving `content` at `path`. A server that cannot start throws
  // std::runtime_error with the reason, which fails the test that asked for it.
  static std::unique_ptr<ScriptedServer> serving(std::string path, Content content);
  ~ScriptedServer();
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  std::uint16_t port() const;
  bool is_tls() const;
  // "http://127.0.0.1:PORT" (or https).
  std::string origin() const;
  // origin() + path; `path` starts with '/'.
  std::string url(std::string_view path) const;

  // What is served at `path` (the target without its query) for default replies.
  void serve(std::string path, Content content);
  // Replies for the successive requests to `path`, then `then` for every later one.
  void script(std::string path, std::vector<Reply> replies, Reply then = {});
  void play(const Scenario& scenario);
  // The server-wide request number `index` (0-based) gets `reply`, whatever its path.
  void script_request(std::size_t index, Reply reply);
  // paths[0] redirects to paths[1], ..., the last one to `target` (a path or a full URL).
  void redirect_chain(const std::vector<std::string>& paths, const std::string& target, int code = 302);
  // Connections beyond `max_open` (0: no limit) get `answer` to their first request, then close.
  void set_connection_limit(std::size_t max_open, Reply answer = Reply::with_status(503).retry_after(1));
  // Ends every stalled reply (the connection closes) and lets later ones stall again.
  void release_stalls();
  // Lets the replies waiting at gate `gate` (Reply::gate_after) go on, and later ones pass it.
  void open_gate(std::size_t gate);
  // Stops accepting, ends every connection and joins the threads. Also done by the destructor.
  void stop();

  // The request log, in arrival order.
  std::vector<LoggedRequest> requests() const;
  std::vector<LoggedRequest> requests_for(std::string_view path) const;
  std::size_t request_count() const;
  std::size_t open_connections() const;
  std::size_t stalled_replies() const;
  void clear_log();

  // Waits (bounded) until the condition holds; false when the bound passed first.
  bool wait_for_requests(std::size_t count, std::chrono::milliseconds bound = std::chrono::seconds(10)) const;
  bool wait_for_stalls(std::size_t count, std::chrono::milliseconds bound = std::chrono::seconds(10)) const;
  bool wait_for_open_connections(std::size_t count,
                                 std::chrono::milliseconds bound = std::chrono::seconds(10)) const;
  // Whether the connection with this id (`LoggedRequest::connection`) was accepted and has ended
  // (its reply could not be sent further, or the server closed it); and the bounded wait for it.
  bool connection_closed(std::size_t connection) const;
  bool wait_for_connection_closed(std::size_t connection,
                                  std::chrono::milliseconds bound = std::chrono::seconds(10)) const;
  // Waits until `predicate` holds for the request log (called with the state lock held: keep it
  // short, and do not call the server from it).
  bool wait_for(const std::function<bool(const std::vector<LoggedRequest>&)>& predicate,
                std::chrono::milliseconds bound = std::chrono::seconds(10)) const;

  struct State;

 private:
  ScriptedServer();
  std::unique_ptr<State> state_;
};

}  // namespace nuvex::testing::http_server
