/*
 * Runs one HTTP connection as a chain of asynchronous steps, each started by the completion of the
 * one before, so one read or write is pending at a time. read_request leads through on_header to
 * answer_head, which either sends a reply at once or goes on to the body, the JSON and token
 * checks and the handler's thread. Every answer passes through send and on_sent, which loops back
 * to read_request or ends in linger and close. Each pending callback holds a shared_ptr to the
 * session, so the object lives until its last callback is gone.
 */
#include "nuvex-core/endpoint/detail/session.hpp"

#include <boost/asio/buffer.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <chrono>
#include <exception>

#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-core/endpoint/detail/log_target.hpp"
#include "nuvex-core/endpoint/detail/server.hpp"

namespace nuvex::core::endpoint::detail {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {

// How long a connection may sit between requests, and a request or answer may take to move.
constexpr auto kIoTimeout = std::chrono::seconds(30);
// After an answer that ends the connection, how long and how much of an unread body is taken
// before closing, so the client reads the answer rather than a reset.
constexpr auto kLingerTimeout = std::chrono::seconds(2);
constexpr std::size_t kLingerBytes = 2 * kMaxMessageBytes;
// A request head larger than this is refused.
constexpr std::uint32_t kHeaderLimit = 64 * 1024;

bool expects_continue(const http::fields& fields) {
  const auto found = fields.find(http::field::expect);
  return found != fields.end() && beast::iequals(found->value(), "100-continue");
}

}  // namespace

Session::Session(asio::ip::tcp::socket socket, std::shared_ptr<Server> server)
    : stream_(std::move(socket)), server_(std::move(server)) {}

void Session::start() { read_request(); }

// A busy session needs no action here: send and read_request both ask the server whether it is
// stopping, and end the connection then.
void Session::stop() {
  if (idle_) close();
}

void Session::read_request() {
  if (server_->stopping()) return close();
  // A Beast parser takes a single message, so each request gets a new one. buffer_ is kept,
  // because it may already hold the first bytes of the next request.
  parser_.emplace();
  parser_->header_limit(kHeaderLimit);
  parser_->body_limit(kMaxMessageBytes);
  idle_ = true;
  stream_.expires_after(kIoTimeout);
  http::async_read_header(stream_, buffer_, *parser_,
                          [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_header(ec); });
}

void Session::on_header(beast::error_code ec) {
  idle_ = false;
  // stop may close the session after the head has arrived but before this callback runs, while
  // idle_ is still true. Even a successful read must then be dropped.
  if (closed_) return;
  // A Content-Length above the limit fails here, with the fields already parsed. The request still
  // goes through routing, so an oversized POST to an unknown path gets 404, not 413.
  if (ec == http::error::body_limit) return answer_head(parser_->get(), true);
  if (ec == http::error::end_of_stream || ec == asio::error::eof || ec == asio::error::operation_aborted ||
      ec == beast::error::timeout) {
    return close();
  }
  if (ec) {
    // The comparison is by category, not by code: any remaining HTTP parse error, such as a head
    // over kHeaderLimit, gets a 400, while socket errors just close.
    if (ec.category() == http::make_error_code(http::error::bad_target).category()) {
      return send(Reply{.status = http::status::bad_request, .content_type = {}, .body = {}, .allow = {}}, true);
    }
    return close();
  }
  answer_head(parser_->get(), false);
}

void Session::answer_head(const Request& request, bool body_too_long) {
  // Unread body bytes would be parsed as the head of the next request, so an answer given before
  // the body is read must end the connection.
  const bool body_unread = body_too_long || !parser_->is_done();
  const bool close_after = body_unread || !request.keep_alive();
  const std::string_view target(request.target().data(), request.target().size());
  switch (route_for(request.method(), target)) {
    case Route::not_found: return send(not_found_reply(), close_after);
    case Route::method_not_allowed: return send(method_not_allowed_reply(target), close_after);
    case Route::health: return send(health_reply(server_->state(), request), close_after);
    case Route::message: break;
  }
  if (auto fault = content_type_fault(request)) return send(std::move(*fault), close_after);
  if (body_too_long) return send(body_too_long_reply(), true);
  if (parser_->is_done()) return on_body({});
  // The client is told to continue only after route, content type and declared length have passed,
  // so it is not invited to send a body that is refused anyway.
  if (!expects_continue(request)) return read_body();
  // async_write keeps only a reference to the message, so the callback's copy of go_on keeps it
  // alive until the write ends.
  auto go_on = std::make_shared<http::response<http::empty_body>>(http::status::continue_, request.version());
  stream_.expires_after(kIoTimeout);
  http::async_write(stream_, *go_on, [self = shared_from_this(), go_on](beast::error_code write_ec, std::size_t) {
    if (write_ec) return self->close();
    self->read_body();
  });
}

void Session::read_body() {
  stream_.expires_after(kIoTimeout);
  http::async_read(stream_, buffer_, *parser_,
                   [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_body(ec); });
}

void Session::on_body(beast::error_code ec) {
  if (closed_) return;
  // A chunked body declares no length in its head, so it can pass on_header and reach the limit
  // only while being read.
  if (ec == http::error::body_limit) return send(body_too_long_reply(), true);
  if (ec) return send(body_failed_reply(ec.message()), true);
  Request& request = parser_->get();
  auto call = read_message(server_->state(), request, request.body());
  // Frees up to 2 MiB while the handler works. The parser itself must stay, since send still reads
  // the method, version and keep-alive from it.
  request.body().clear();
  request.body().shrink_to_fit();
  if (!call) return send(std::move(call.error()), !request.keep_alive());
  call_handler(std::move(*call));
}

void Session::call_handler(MessageCall call) {
  // No read or write is pending while the handler runs, so without this guard the io context could
  // run out of work and return before the reply is posted. The thread releases its copy only after
  // posting.
  auto work = asio::make_work_guard(server_->io());
  std::shared_ptr<IpcHandler> handler = server_->state().handler;
  auto run = [self = shared_from_this(), work, handler, call = std::move(call)]() mutable {
    Reply reply;
    try {
      reply = message_reply(handler->handle(std::move(call.request)), call.id);
    } catch (const std::exception& e) {
      reply = handler_failed_reply(e.what());
    } catch (...) {
      reply = handler_failed_reply("unknown exception");
    }
    // self is moved into the posted callback within the same call that needs the io context, so
    // the session is reached through this reference instead.
    Session& session = *self;
    asio::post(session.server_->io(), [self = std::move(self), reply = std::move(reply)]() mutable {
      self->send(std::move(reply), !self->parser_->get().keep_alive());
    });
    work.reset();
  };
  auto started = concurrency::spawn_detached("nuvex-ipc-msg", kLogTarget, std::move(run));
  if (!started) send(handler_failed_reply(started.error().message), false);
}

void Session::send(Reply reply, bool close) {
  if (closed_) return;
  const Request& request = parser_->get();
  const bool head = request.method() == http::verb::head;
  close = close || server_->stopping();
  response_ = std::make_shared<http::response<http::string_body>>(reply.status, request.version());
  if (!reply.content_type.empty()) response_->set(http::field::content_type, reply.content_type);
  if (!reply.allow.empty()) response_->set(http::field::allow, reply.allow);
  response_->body() = std::move(reply.body);
  // Must come before the body is cleared, as it takes Content-Length from the body: HEAD on the
  // health path without a token reports 25, the size of {"app":"nuvex","ok":true}.
  response_->prepare_payload();
  if (head) response_->body().clear();  // the length of the GET's body stays in the head
  response_->keep_alive(!close);
  stream_.expires_after(kIoTimeout);
  http::async_write(stream_, *response_, [self = shared_from_this(), close](beast::error_code ec, std::size_t) {
    self->on_sent(ec, close);
  });
}

void Session::on_sent(beast::error_code ec, bool close) {
  response_.reset();
  if (ec) return this->close();
  if (close) return linger();
  read_request();
}

void Session::linger() {
  beast::error_code ec;
  stream_.socket().shutdown(asio::ip::tcp::socket::shutdown_send, ec);
  if (ec) return close();
  // The deadline is set once and drain does not renew it, so a client that trickles bytes still
  // gets 2 seconds in total, or a little over 4,194,304 bytes.
  stream_.expires_after(kLingerTimeout);
  drain();
}

void Session::drain() {
  stream_.async_read_some(asio::buffer(drain_buffer_), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
    self->drained_ += n;
    if (ec || self->drained_ > kLingerBytes) return self->close();
    self->drain();
  });
}

void Session::close() {
  if (closed_) return;
  // Set before the stream is closed, because closing cancels pending operations and their
  // callbacks check this flag.
  closed_ = true;
  beast::error_code ec;
  stream_.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ec);
  stream_.close();
}

}  // namespace nuvex::core::endpoint::detail
