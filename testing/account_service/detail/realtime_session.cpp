/*
 * Runs one WebSocket on a single thread: run() accepts the upgrade, starts the read loop and stays
 * in the io loop until finish() drops the work guard. Calls from other threads are posted to that
 * io, so the write queue and flags need no lock. Handlers hold a shared pointer, which keeps the
 * session alive while an operation is pending. finish() takes the data lock itself and must not be
 * called with it held.
 */
#include "testing/account_service/detail/realtime_session.hpp"

#include <boost/asio/post.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include "nuvex-base/json/parse.hpp"
#include "testing/account_service/detail/realtime_protocol.hpp"

namespace nuvex::testing::account_service::detail {

namespace asio = boost::asio;
namespace beast = boost::beast;

RealtimeSession::RealtimeSession(ServiceData& data, TlsStream& stream, asio::io_context& io, std::size_t number)
    : connection(number), data_(data), io_(io), ws_(stream), work_(io.get_executor()) {}

void RealtimeSession::run(const UpgradeRequest& upgrade) {
  beast::error_code ec;
  ws_.accept(upgrade, ec);
  if (ec) {
    finish();
    return;
  }
  read_next();
  io_.run();
}

void RealtimeSession::send_text(std::string text) {
  asio::post(io_, [self = shared_from_this(), text = std::move(text)]() mutable { self->queue({std::move(text), true}); });
}

void RealtimeSession::meet(RealtimeFault fault) {
  asio::post(io_, [self = shared_from_this(), fault] {
    std::optional<std::string> text;
    {
      // The message reads the session's topic, a membership field; the lock ends with this block,
      // before any write can fail and reach finish().
      std::lock_guard lock(self->data_.mutex);
      text = fault_message(*self, fault);
    }
    if (text) {
      self->queue({std::move(*text), true});
    } else if (fault == RealtimeFault::binary_frame) {
      // The length is given because the data begins with a zero byte, which would otherwise end
      // the string at once: 3 bytes plus 5 letters make 8.
      self->queue({std::string("\x00\x01\x02vandu", 8), false});
    } else if (fault == RealtimeFault::close_frame) {
      self->ws_.async_close(beast::websocket::close_code::going_away, [self](beast::error_code) { self->finish(); });
    } else if (fault == RealtimeFault::stop_reading) {
      self->reading_stopped_ = true;
    }
  });
}

void RealtimeSession::end() {
  asio::post(io_, [self = shared_from_this()] {
    beast::error_code ec;
    beast::get_lowest_layer(self->ws_).close(ec);
    self->finish();
  });
}

void RealtimeSession::read_next() {
  if (reading_stopped_ || finished_) return;
  buffer_.clear();
  ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
    if (ec) {
      self->finish();
      return;
    }
    if (self->ws_.got_text()) self->on_frame(beast::buffers_to_string(self->buffer_.data()));
    self->read_next();
  });
}

void RealtimeSession::on_frame(std::string text) {
  std::lock_guard lock(data_.mutex);
  // Parsed before `text` is moved into the log. Text that is not a JSON object is still recorded,
  // but gets no answer.
  auto parsed = json::parse(text);
  data_.realtime_frames.push_back(RealtimeFrame{connection, std::move(text)});
  data_.changed.notify_all();
  if (parsed && parsed->is_object()) handle_realtime_message(data_, *this, *parsed);
}

void RealtimeSession::queue(Outgoing frame) {
  if (finished_) return;
  outgoing_.push_back(std::move(frame));
  write_next();
}

void RealtimeSession::write_next() {
  // One write runs at a time. Its frame stays at the front until completion because the buffer
  // refers to its bytes, and appending to a deque does not move them.
  if (writing_ || outgoing_.empty() || finished_) return;
  writing_ = true;
  ws_.text(outgoing_.front().text);
  ws_.async_write(asio::buffer(outgoing_.front().bytes), [self = shared_from_this()](beast::error_code ec, std::size_t) {
    self->writing_ = false;
    self->outgoing_.pop_front();  // never cleared elsewhere: the frame was ours until now
    if (ec) {
      self->finish();
      return;
    }
    self->write_next();
  });
}

void RealtimeSession::finish() {
  if (finished_) return;
  finished_ = true;  // a write in progress keeps its frame until it completes
  {
    std::lock_guard lock(data_.mutex);
    realtime_member_left(data_, *this);
    // This may drop the list's reference to the session; the caller's own keeps it alive for the
    // lines below.
    std::erase_if(data_.realtime, [this](const auto& s) { return s.get() == this; });
    data_.changed.notify_all();
  }
  beast::error_code ec;
  beast::get_lowest_layer(ws_).shutdown(asio::socket_base::shutdown_both, ec);
  beast::get_lowest_layer(ws_).cancel(ec);
  work_.reset();
}

}  // namespace nuvex::testing::account_service::detail
