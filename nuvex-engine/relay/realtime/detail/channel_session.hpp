#pragma once

#include <utility>  // before Boost.Asio (1.74 misses it with GCC 12)

#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "nuvex-base/concurrency/channel.hpp"
#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-engine/relay/realtime/realtime_channel.hpp"

namespace nuvex::engine::relay::realtime::detail {

namespace asio = boost::asio;
namespace beast = boost::beast;

using WebSocket = beast::websocket::stream<beast::ssl_stream<beast::tcp_stream>>;
using Strand = asio::strand<asio::io_context::executor_type>;
using WorkGuard = asio::executor_work_guard<asio::io_context::executor_type>;

// One realtime connection: its io_context (run by the thread "vandu-realtime"), the WebSocket and
// the writer's and reader's state. Everything below the connect runs on `strand`; handlers hold
// the session by plain pointer, since they run only inside the io thread's `run`, which holds
// the session.
struct ChannelSession {
  explicit ChannelSession(ChannelOptions opts) : options(std::move(opts)) {}

  ChannelOptions options;
  asio::io_context io;
  Strand strand{io.get_executor()};
  // Keeps the io thread running until the writer and the reader have both ended.
  std::optional<WorkGuard> work{io.get_executor()};
  int halves_ended = 0;
  asio::ip::tcp::socket socket{io};  // until the WebSocket takes it over
  std::optional<asio::ssl::context> tls;
  std::optional<WebSocket> ws;
  std::string topic;
  std::shared_ptr<std::atomic<std::uint64_t>> refs = std::make_shared<std::atomic<std::uint64_t>>(2);

  // The writer (strand only).
  std::optional<concurrency::Receiver<std::string>> outgoing;
  std::optional<std::string> held;  // a text taken from the queue, waiting for its turn
  std::string sending;              // the frame being written
  std::uint64_t heartbeats_due = 0;
  bool heartbeat_turn = false;
  bool writing = false;
  bool writer_ended = false;
  std::stop_source ticker_stop;

  // The reader.
  beast::flat_buffer read_buffer;
};

// What one read from the WebSocket gave.
struct ReadResult {
  boost::system::error_code ec;
  bool text = false;
  std::string data;
};

// The writer's step on the strand: sends the next heartbeat or queued text when none is being
// sent; ends the writer on a failed send or a closed, empty queue.
void pump_writer(ChannelSession& session);

// Starts the reader (thread "vandu-realtime-rx") and the heartbeat ticks ("vandu-realtime-hb")
// once the join is written; false when a thread cannot be started.
bool start_reader(const std::shared_ptr<ChannelSession>& session, concurrency::Sender<RealtimeEvent> events);
std::optional<concurrency::TaskResult<void>> start_ticker(const std::shared_ptr<ChannelSession>& session);

}  // namespace nuvex::engine::relay::realtime::detail
