/*
 * Runs a loopback listener on one io_context thread and closes it down in order. `listen` opens
 * the socket, `start` launches the thread, and `accept` queues itself again after each connection,
 * which it hands to a `Session`. `shut_down` may come from another thread, so it posts
 * `stop_serving` to the io_context and waits on a condition variable; the flags under the mutex
 * carry the outcome back.
 */
#include "nuvex-core/endpoint/detail/server.hpp"

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <exception>

#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/platform/inherited_fds.hpp"
#include "nuvex-core/endpoint/detail/log_target.hpp"
#include "nuvex-core/endpoint/detail/session.hpp"

namespace nuvex::core::endpoint::detail {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// Programs the application starts (the video tool, ffmpeg, a web view's process) must not hold
// the endpoint open.
using platform::keep_from_children;

Server::Server(IpcState state) : acceptor_(io_), state_(std::move(state)) {}

std::expected<std::shared_ptr<Server>, std::string> Server::listen(IpcState state) {
  std::shared_ptr<Server> server(new Server(std::move(state)));
  const tcp::endpoint loopback(asio::ip::address_v4::loopback(), 0);
  boost::system::error_code ec;
  server->acceptor_.open(loopback.protocol(), ec);
  if (!ec) keep_from_children(server->acceptor_.native_handle());
  if (!ec) server->acceptor_.bind(loopback, ec);
  if (!ec) server->acceptor_.listen(asio::socket_base::max_listen_connections, ec);
  tcp::endpoint bound;
  // The bind asked for port 0, so the real port is known only by asking the socket afterwards.
  if (!ec) bound = server->acceptor_.local_endpoint(ec);
  if (ec) return std::unexpected("cannot listen on 127.0.0.1: " + ec.message());
  server->port_ = bound.port();
  return server;
}

std::expected<void, std::string> Server::start() {
  auto task = concurrency::spawn_detached("nuvex-ipc", kLogTarget, [self = shared_from_this()] { self->run(); });
  if (!task) return std::unexpected(task.error().message);
  std::lock_guard lock(mutex_);
  started_ = true;
  return {};
}

void Server::run() {
  // Queues the first accept before `io_.run()`, which would return at once if it had no work.
  accept();
  try {
    io_.run();
  } catch (const std::exception& e) {
    log::error(kLogTarget, std::string("ipc server stopped: ") + e.what());
  }
  boost::system::error_code ec;
  acceptor_.close(ec);
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    ended_ = true;
  }
  changed_.notify_all();
}

void Server::accept() {
  acceptor_.async_accept(io_, [self = shared_from_this()](boost::system::error_code ec, tcp::socket socket) {
    if (self->stopping_ || ec == asio::error::operation_aborted) return;
    if (ec) {
      // Out of descriptors and the like: try again a little later rather than spin.
      log::warn(kLogTarget, "ipc connection not accepted", {{"error", ec.message()}});
      auto timer = std::make_shared<asio::steady_timer>(self->io_, std::chrono::milliseconds(100));
      // The handler's copy of `timer` keeps it alive until the wait completes; destroying the
      // timer earlier would cancel the wait.
      timer->async_wait([self, timer](boost::system::error_code) {
        if (!self->stopping_) self->accept();
      });
      return;
    }
    keep_from_children(socket.native_handle());
    // The list holds sessions weakly, so those that have ended leave expired entries, which are
    // dropped at each new connection.
    std::erase_if(self->sessions_, [](const std::weak_ptr<Session>& s) { return s.expired(); });
    auto session = std::make_shared<Session>(std::move(socket), self);
    self->sessions_.push_back(session);
    session->start();
    self->accept();
  });
}

void Server::stop_serving() {
  stopping_ = true;
  boost::system::error_code ec;
  acceptor_.close(ec);
  for (const std::weak_ptr<Session>& weak : sessions_) {
    if (auto session = weak.lock()) session->stop();
  }
  sessions_.clear();
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  changed_.notify_all();
}

void Server::shut_down() {
  {
    std::unique_lock lock(mutex_);
    // With no thread running the io_context, a posted stop would not execute and the wait below
    // would not end.
    if (!started_ || ended_) {
      boost::system::error_code ec;
      if (!closed_) acceptor_.close(ec);  // nothing serves it: close it here
      closed_ = true;
      return;
    }
    if (!stop_asked_) {
      stop_asked_ = true;
      // On the server's own thread, waiting would block the handler that has to close the
      // listener, so the work is done directly. The lock is released first because `stop_serving`
      // takes the same mutex.
      if (io_.get_executor().running_in_this_thread()) {
        lock.unlock();
        stop_serving();
        return;
      }
      asio::post(io_, [self = shared_from_this()] { self->stop_serving(); });
    }
    changed_.wait(lock, [&] { return closed_ || ended_; });
  }
}

bool Server::wait_ended(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  // A server that was not started counts as ended, so the call returns true without waiting.
  return changed_.wait_for(lock, limit, [&] { return ended_ || !started_; });
}

}  // namespace nuvex::core::endpoint::detail
