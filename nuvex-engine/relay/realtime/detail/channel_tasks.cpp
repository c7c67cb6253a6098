#include <utility>  // before Boost.Asio (1.74 misses it with GCC 12)

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/websocket/error.hpp>

#include "nuvex-base/concurrency/oneshot.hpp"
#include "nuvex-base/concurrency/periodic.hpp"
#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-engine/relay/realtime/detail/channel_session.hpp"
#include "nuvex-engine/relay/realtime/envelope.hpp"

namespace nuvex::engine::relay::realtime::detail {
namespace {

constexpr std::string_view kTarget = "nuvex_engine::relay::realtime";

// One half of the connection is done (strand); once both are, the io thread ends, whatever the
// WebSocket still has armed (the timer of its closing handshake).
void half_ended(ChannelSession& s) {
  if (++s.halves_ended == 2) s.io.stop();
}

void end_writer(ChannelSession& s) {
  if (s.writer_ended) return;
  s.writer_ended = true;
  s.held.reset();
  if (s.outgoing) s.outgoing->close();  // queueing now answers false
  s.ticker_stop.request_stop();
  s.ws->async_close(beast::websocket::close_code::normal,
                    asio::bind_executor(s.strand, [&s](boost::system::error_code) { half_ended(s); }));
  if (s.options.on_writer_ended) s.options.on_writer_ended();
}

// The end of the stream or a Close frame, as against a failed read.
bool is_end_of_stream(const boost::system::error_code& ec) {
  return ec == beast::websocket::error::closed || ec == asio::error::eof || ec == asio::ssl::error::stream_truncated;
}

// Takes the next message from the WebSocket (on the strand) and waits for it here.
ReadResult read_message(ChannelSession& s) {
  auto [tx, rx] = concurrency::make_oneshot<ReadResult>();
  auto sender = std::make_shared<concurrency::OneshotSender<ReadResult>>(std::move(tx));
  asio::post(s.strand, [&s, sender] {
    s.read_buffer.clear();
    s.ws->async_read(s.read_buffer, asio::bind_executor(s.strand, [&s, sender](boost::system::error_code ec, std::size_t) {
                       ReadResult result{ec, s.ws->got_text(), {}};
                       if (!ec) result.data = beast::buffers_to_string(s.read_buffer.data());
                       (void)sender->send(std::move(result));
                     }));
  });
  auto got = rx.recv();
  if (!got) return ReadResult{asio::error::operation_aborted, false, {}};
  return std::move(*got);
}

// The reader: frames to events until the channel ends or nobody takes events any more.
void run_reader(ChannelSession& s, concurrency::Sender<RealtimeEvent>& events) {
  for (;;) {
    ReadResult read = read_message(s);
    FrameOutcome outcome;
    if (read.ec) {
      outcome.events.emplace_back(events::Closed{is_end_of_stream(read.ec) ? "Realtime connection closed" : read.ec.message()});
      outcome.ends = true;
    } else if (read.text) {
      if (s.options.on_frame_read) s.options.on_frame_read();
      outcome = read_frame(s.topic, read.data);
    }
    for (RealtimeEvent& event : outcome.events) {
      if (!events.send(std::move(event))) return;  // the receiver is gone
    }
    if (outcome.ends) return;
  }
}

}  // namespace

void pump_writer(ChannelSession& s) {
  if (s.writing || s.writer_ended) return;
  bool queue_closed = false;
  if (!s.held) {
    auto next = s.outgoing->try_recv();
    if (next) {
      s.held = std::move(*next);
    } else {
      queue_closed = next.error() == concurrency::WaitError::closed;
    }
  }
  if (s.heartbeats_due > 0 && (!s.held || s.heartbeat_turn)) {
    --s.heartbeats_due;
    s.sending = encode_heartbeat(s.refs->fetch_add(1));
    s.heartbeat_turn = false;
  } else if (s.held) {
    s.sending = std::move(*s.held);
    s.held.reset();
    s.heartbeat_turn = true;
  } else {
    if (queue_closed) end_writer(s);
    return;
  }
  s.writing = true;
  s.ws->text(true);
  s.ws->async_write(asio::buffer(s.sending), asio::bind_executor(s.strand, [&s](boost::system::error_code ec, std::size_t) {
                      s.writing = false;
                      if (ec) {
                        end_writer(s);
                        return;
                      }
                      pump_writer(s);
                    }));
}

bool start_reader(const std::shared_ptr<ChannelSession>& session, concurrency::Sender<RealtimeEvent> events) {
  auto started = concurrency::spawn_detached("vandu-realtime-rx", kTarget, [session, events = std::move(events)]() mutable {
    run_reader(*session, events);
    { auto gone = std::move(events); }  // the receiver sees the end after the last event
    asio::post(session->strand, [s = session.get()] { half_ended(*s); });
  });
  return started.has_value();
}

std::optional<concurrency::TaskResult<void>> start_ticker(const std::shared_ptr<ChannelSession>& session) {
  auto started = concurrency::spawn_detached("vandu-realtime-hb", kTarget, [session] {
    const std::stop_token stop = session->ticker_stop.get_token();
    concurrency::CatchUpTicks ticks(*session->options.clock, session->options.heartbeat);
    if (!ticks.tick(stop)) return;  // the first tick is due at once and taken here
    while (ticks.tick(stop)) {
      asio::post(session->strand, [s = session.get()] {
        ++s->heartbeats_due;
        pump_writer(*s);
      });
    }
  });
  if (!started) return std::nullopt;
  return std::move(*started);
}

}  // namespace nuvex::engine::relay::realtime::detail
