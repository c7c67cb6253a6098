#pragma once

#include <openssl/ssl.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "testing/http_server/content.hpp"
#include "testing/http_server/reply.hpp"
#include "testing/http_server/request_log.hpp"
#include "testing/http_server/scenario.hpp"
#include "testing/http_server/scripted_server.hpp"

namespace nuvex::testing::http_server {

// Shared by the accepting thread, the connection threads and the test thread. Everything below
// `mutex` is guarded by it ("scripted server state lock"); no socket I/O happens while it is held.
struct ScriptedServer::State {
  int listen_fd = -1;
  int wake_read = -1;
  int wake_write = -1;
  std::uint16_t port = 0;
  SSL_CTX* ssl_ctx = nullptr;
  std::thread acceptor;

  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  bool stopping = false;
  bool stopped = false;
  std::map<std::string, Content> contents;
  std::map<std::string, ScriptedPath> scripts;
  std::map<std::size_t, Reply> by_index;
  std::size_t connection_limit = 0;
  Reply over_limit_answer;
  std::map<std::size_t, int> open;  // connection id -> socket
  std::size_t next_connection = 0;
  std::map<std::size_t, std::thread> workers;  // by connection id
  std::vector<std::size_t> finished;           // workers that are done, to be joined
  std::vector<LoggedRequest> log;
  std::size_t next_index = 0;
  std::map<std::string, std::size_t> path_counts;
  std::size_t stalled = 0;
  std::uint64_t release_generation = 0;
  std::set<std::size_t> open_gates;
};

namespace detail {

// Serves one accepted connection until it closes; unregisters it from `state.open`.
void serve_connection(ScriptedServer::State& state, std::size_t id, int fd, bool over_limit);

}  // namespace detail
}  // namespace nuvex::testing::http_server
