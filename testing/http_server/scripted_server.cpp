/*
 * Runs the scripted server: one thread accepts on a loopback socket and hands each connection to a
 * worker thread running detail::serve_connection. Tests and threads meet in one State, guarded by
 * its mutex; setters change what is served, and getters return copies. Waiting calls sleep on the
 * `changed` condition variable, so a state change that a waiter may depend on has to notify it.
 * start() sets up TLS, the socket and the wake pipe before the accept thread, and stop() takes
 * them down after the threads have ended.
 */
#include "testing/http_server/scripted_server.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>

#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <cstring>

#include "testing/http_server/detail/server_state.hpp"
#include "testing/tls/test_ca.hpp"

namespace nuvex::testing::http_server {
namespace {

std::string errno_text(std::string_view what) { return std::string(what) + ": " + std::strerror(errno); }

void accept_loop(ScriptedServer::State& state) {
  for (;;) {
    // The wake pipe sits beside the listening socket because poll waits without a timeout; a byte
    // from stop() is what ends an idle wait.
    pollfd fds[2] = {{state.listen_fd, POLLIN, 0}, {state.wake_read, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Checked before the listening socket, so a stop wins over a connection that arrives at the
    // same moment.
    if (fds[1].revents != 0) return;
    if ((fds[0].revents & POLLIN) == 0) continue;
    const int fd = ::accept4(state.listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::vector<std::thread> done;
    {
      std::lock_guard lock(state.mutex);
      // stop() shuts down the connections it finds in `open`. One accepted after that would be
      // missed, so it is closed here instead of getting a worker.
      if (state.stopping) {
        ::close(fd);
        return;
      }
      const std::size_t id = state.next_connection++;
      // Registered before the worker starts, so the id is already in `open` when serve_connection
      // runs.
      state.open.emplace(id, fd);
      // The new connection is already counted: with a limit of 2, the third one open at once makes
      // the size 3 and is over. The verdict is fixed here and does not change when others close
      // later.
      const bool over_limit = state.connection_limit != 0 && state.open.size() > state.connection_limit;
      state.changed.notify_all();
      state.workers.emplace(id, std::thread([&state, id, fd, over_limit] {
                              detail::serve_connection(state, id, fd, over_limit);
                            }));
      // Threads of closed connections are joined as new ones come, so a long test does not
      // keep one stack per connection it ever had.
      for (std::size_t finished : state.finished) {
        done.push_back(std::move(state.workers.at(finished)));
        state.workers.erase(finished);
      }
      state.finished.clear();
    }
    // Joined after the lock is released, since a thread that still needs the mutex to finish would
    // otherwise deadlock with this loop.
    for (auto& thread : done) thread.join();
  }
}

// With the state lock held.
bool has_closed(const ScriptedServer::State& state, std::size_t connection) {
  // Ids are handed out in order, so one at or above next_connection has not been accepted yet and
  // does not count as closed. With next_connection at 3, id 5 gives false even though it is not in
  // `open`.
  return connection < state.next_connection && !state.open.contains(connection);
}

// Evaluates the predicate with the lock held, at once and again after each wake-up, and returns
// its last result when the bound passes. Predicates must read the state directly: a public getter
// would lock the same mutex again.
template <typename Predicate>
bool wait_on(const ScriptedServer::State& state, std::chrono::milliseconds bound, Predicate predicate) {
  std::unique_lock lock(state.mutex);
  return state.changed.wait_for(lock, bound, [&] { return predicate(); });
}

}  // namespace

ScriptedServer::ScriptedServer() : state_(std::make_unique<State>()) {}

std::unique_ptr<ScriptedServer> ScriptedServer::serving(std::string path, Content content) {
  auto server = start();
  if (!server) throw std::runtime_error(server.error());
  (*server)->serve(std::move(path), std::move(content));
  return std::move(*server);
}

std::expected<std::unique_ptr<ScriptedServer>, std::string> ScriptedServer::start(ServerOptions options) {
  // A client that goes away mid-write must not kill the test process (TLS writes use write()).
  std::signal(SIGPIPE, SIG_IGN);
  // From here on an early return destroys the server, and its destructor runs stop(), which
  // releases whatever was set up so far.
  std::unique_ptr<ScriptedServer> server(new ScriptedServer());
  State& state = *server->state_;

  if (options.tls != nullptr) {
    state.ssl_ctx = SSL_CTX_new(TLS_server_method());
    // The certificate goes in before the key, so that OpenSSL can check that the two belong
    // together.
    if (state.ssl_ctx == nullptr ||
        SSL_CTX_use_certificate_chain_file(state.ssl_ctx, options.tls->server_cert_path().c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(state.ssl_ctx, options.tls->server_key_path().c_str(), SSL_FILETYPE_PEM) != 1) {
      // The OpenSSL error queue belongs to the thread; entries left in it could be mistaken for
      // the failure of a later TLS call.
      ERR_clear_error();
      return std::unexpected("cannot load the test server certificate from " +
                             options.tls->server_cert_path().parent_path().string());
    }
  }

  state.listen_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (state.listen_fd < 0) return std::unexpected(errno_text("cannot open the scripted server socket"));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port; getsockname below reads back which one it was.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(state.listen_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(state.listen_fd, 128) != 0 ||
      ::getsockname(state.listen_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return std::unexpected(errno_text("cannot listen on 127.0.0.1"));
  }
  state.port = ntohs(address.sin_port);
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC) != 0) return std::unexpected(errno_text("cannot make the scripted server wake pipe"));
  state.wake_read = wake[0];
  state.wake_write = wake[1];
  // Started last, because the loop uses the socket and the pipe at once. The reference stays valid
  // when the server pointer is moved, as State has its own heap allocation.
  state.acceptor = std::thread([&state] { accept_loop(state); });
  return server;
}

ScriptedServer::~ScriptedServer() { stop(); }

// Shuts down in a fixed order: flag and connections, accept thread, workers, then descriptors and
// TLS context. A second call returns at once, so an explicit stop() followed by the destructor is
// fine.
void ScriptedServer::stop() {
  State& state = *state_;
  {
    std::lock_guard lock(state.mutex);
    if (state.stopped) return;
    state.stopped = true;
    state.stopping = true;
    // shutdown() wakes a worker blocked on the socket but leaves the descriptor open, so its
    // number cannot be reused while the worker still holds it.
    for (const auto& [id, fd] : state.open) ::shutdown(fd, SHUT_RDWR);
    state.changed.notify_all();
  }
  if (state.wake_write >= 0) {
    const char byte = 1;
    [[maybe_unused]] auto written = ::write(state.wake_write, &byte, 1);
  }
  // The accept thread must end first; after that nobody adds to `workers`, and the swap below gets
  // them all.
  if (state.acceptor.joinable()) state.acceptor.join();
  std::map<std::size_t, std::thread> workers;
  {
    std::lock_guard lock(state.mutex);
    // Taken out under the lock but joined without it, so that workers can still lock the state on
    // their way out.
    workers.swap(state.workers);
  }
  for (auto& [id, worker] : workers) worker.join();
  // Closed only now that no thread can be polling them. Negative values are skipped, which covers
  // a start() that failed halfway.
  for (int fd : {state.listen_fd, state.wake_read, state.wake_write}) {
    if (fd >= 0) ::close(fd);
  }
  state.listen_fd = state.wake_read = state.wake_write = -1;
  if (state.ssl_ctx != nullptr) SSL_CTX_free(state.ssl_ctx);
  state.ssl_ctx = nullptr;
}

std::uint16_t ScriptedServer::port() const { return state_->port; }

// Goes by the context itself, so it turns false once stop() has freed it.
bool ScriptedServer::is_tls() const { return state_->ssl_ctx != nullptr; }

std::string ScriptedServer::origin() const {
  return std::string(is_tls() ? "https" : "http") + "://127.0.0.1:" + std::to_string(port());
}

std::string ScriptedServer::url(std::string_view path) const { return origin() + std::string(path); }

void ScriptedServer::serve(std::string path, Content content) {
  std::lock_guard lock(state_->mutex);
  state_->contents.insert_or_assign(std::move(path), std::move(content));
}

void ScriptedServer::script(std::string path, std::vector<Reply> replies, Reply then) {
  std::lock_guard lock(state_->mutex);
  // The row takes a copy of `path`, because the next line moves the original into the map key.
  ScriptedPath row{path, std::move(replies), std::move(then)};
  state_->scripts.insert_or_assign(std::move(path), std::move(row));
}

void ScriptedServer::play(const Scenario& scenario) {
  // Each row replaces an earlier script for its path, so the later of two rows with one path wins.
  // Paths not named keep their scripts.
  for (const auto& row : scenario) script(row.path, row.replies, row.then);
}

void ScriptedServer::script_request(std::size_t index, Reply reply) {
  std::lock_guard lock(state_->mutex);
  state_->by_index.insert_or_assign(index, std::move(reply));
}

// Every hop is scripted with no numbered replies, so its redirect answers each request. For paths
// {"/a", "/b"} and target "/f", "/a" leads to "/b" and "/b", being last, to "/f". An empty list
// scripts nothing.
void ScriptedServer::redirect_chain(const std::vector<std::string>& paths, const std::string& target, int code) {
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::string& next = i + 1 < paths.size() ? paths[i + 1] : target;
    script(paths[i], {}, Reply::redirect_to(next, code));
  }
}

void ScriptedServer::set_connection_limit(std::size_t max_open, Reply answer) {
  std::lock_guard lock(state_->mutex);
  // accept_loop reads the limit as a connection arrives, so lowering it does not close those
  // already open.
  state_->connection_limit = max_open;
  state_->over_limit_answer = std::move(answer);
}

void ScriptedServer::release_stalls() {
  std::lock_guard lock(state_->mutex);
  // Counting up, rather than setting a flag, leaves nothing to reset before later replies can
  // stall again.
  ++state_->release_generation;
  state_->changed.notify_all();
}

void ScriptedServer::open_gate(std::size_t gate) {
  std::lock_guard lock(state_->mutex);
  state_->open_gates.insert(gate);
  state_->changed.notify_all();
}

std::vector<LoggedRequest> ScriptedServer::requests() const {
  std::lock_guard lock(state_->mutex);
  return state_->log;
}

std::vector<LoggedRequest> ScriptedServer::requests_for(std::string_view path) const {
  std::lock_guard lock(state_->mutex);
  std::vector<LoggedRequest> matching;
  // Compares with the path without its query, so "/f" also finds a request for "/f?x=1".
  for (const auto& request : state_->log) {
    if (request.path == path) matching.push_back(request);
  }
  return matching;
}

std::size_t ScriptedServer::request_count() const {
  std::lock_guard lock(state_->mutex);
  return state_->log.size();
}

std::size_t ScriptedServer::open_connections() const {
  std::lock_guard lock(state_->mutex);
  return state_->open.size();
}

std::size_t ScriptedServer::stalled_replies() const {
  std::lock_guard lock(state_->mutex);
  return state_->stalled;
}

void ScriptedServer::clear_log() {
  std::lock_guard lock(state_->mutex);
  // The wait_for_requests() count starts over from here, since it looks at the size of the log.
  state_->log.clear();
}

bool ScriptedServer::wait_for_requests(std::size_t count, std::chrono::milliseconds bound) const {
  return wait_on(*state_, bound, [&] { return state_->log.size() >= count; });
}

bool ScriptedServer::wait_for_stalls(std::size_t count, std::chrono::milliseconds bound) const {
  return wait_on(*state_, bound, [&] { return state_->stalled >= count; });
}

bool ScriptedServer::wait_for(const std::function<bool(const std::vector<LoggedRequest>&)>& predicate,
                              std::chrono::milliseconds bound) const {
  return wait_on(*state_, bound, [&] { return predicate(state_->log); });
}

bool ScriptedServer::connection_closed(std::size_t connection) const {
  std::lock_guard lock(state_->mutex);
  return has_closed(*state_, connection);
}

bool ScriptedServer::wait_for_connection_closed(std::size_t connection, std::chrono::milliseconds bound) const {
  // An id that has not been accepted yet keeps this waiting, so it may be called before the client
  // connects.
  return wait_on(*state_, bound, [&] { return has_closed(*state_, connection); });
}

bool ScriptedServer::wait_for_open_connections(std::size_t count, std::chrono::milliseconds bound) const {
  // Counts connections open at the same time, not all that were ever accepted.
  return wait_on(*state_, bound, [&] { return state_->open.size() >= count; });
}

}  // namespace nuvex::testing::http_server
