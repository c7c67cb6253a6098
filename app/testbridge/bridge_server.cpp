/*
 * Serves the page bundle over HTTP on a loopback address and upgrades connections to WebSocket
 * sessions, either for a page's calls or for control by a test. One thread runs the loop, and an
 * HTTP session hands its stream to the session an upgrade creates. A page call goes from there to
 * the main thread; its reply returns through `deliver`, as do page events and control broadcasts.
 * Sessions stay alive through their pending handlers, while callbacks for other threads hold weak
 * references and the shared state.
 */
#include "app/testbridge/bridge_server.hpp"

#include <utility>  // before Boost.Asio/Beast (1.74 misses it with GCC 12)

#include <pthread.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <deque>
#include <mutex>
#include <vector>
#include <thread>

#include "app/commands/page_call.hpp"
#include "app/shell/page_address.hpp"
#include "app/testbridge/bridge_request.hpp"
#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/quote.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-base/log/logger.hpp"

namespace nuvex::app::testbridge {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;

constexpr std::string_view kLogTarget = "VANDU";
// Limits both an HTTP request body and a control frame; page sessions use the larger limit below.
constexpr std::size_t kLargestRequest = 64 * 1024;
constexpr std::size_t kLargestFrame = 64 * 1024 * 1024;

class ControlSession;

// Held by the sessions and by callbacks on other threads, so it can outlive the server. `options`
// and `origin` are filled in before the server's thread starts and stay unchanged, which is why
// they are read without a lock.
struct Shared {
  BridgeOptions options;
  std::string origin;
  // Taken before `io_mutex` when both are needed, as in `broadcast_control`. The `snapshot`
  // callback runs under it and so must not call `broadcast_control`.
  std::mutex control_mutex;  // "control list lock": a snapshot and a broadcast never interleave
  std::vector<std::weak_ptr<ControlSession>> controls;
  std::mutex io_mutex;  // "bridge loop lock": nothing is posted to a loop that has stopped
  net::io_context* io = nullptr;  // the server's loop; null once the server stops
};

// Hands a frame to a session from any thread. Only the server's thread holds a session, so its
// last reference never drops on another thread (a session freed there, or after the server
// stopped, would tear down its socket under the stopped loop); a frame for a stopped server or an
// ended session is dropped.
template <typename Session>
void deliver(Shared& shared, const std::weak_ptr<Session>& weak, std::string frame) {
  // Held across the test and the post, so the destructor cannot clear `io` between them.
  // `net::post` does not run the handler inside the call, so no session code runs under this lock.
  std::lock_guard lock(shared.io_mutex);
  if (shared.io == nullptr) return;
  net::post(*shared.io, [weak, frame = std::move(frame)]() mutable {
    if (auto self = weak.lock()) self->send(std::move(frame));
  });
}

// `id` goes in as JSON text without further quoting, so the caller passes "null" or text already
// written as JSON. An answer that has no value text becomes null.
std::string reply_frame(const std::string& id, commands::Reply reply) {
  if (const auto* error = std::get_if<commands::ErrorReply>(&reply)) {
    return "{\"id\":" + id + ",\"ok\":false,\"error\":" + json::quoted(error->text) + "}";
  }
  return "{\"id\":" + id + ",\"ok\":true,\"value\":" + commands::value_text(std::move(reply)).value_or("null") + "}";
}

// A WebSocket session's frames: text frames queued from any thread and written in order from the
// session's strand; frames read one after another, each handed to `take`.
template <typename Session>
class FrameWriter : public std::enable_shared_from_this<Session> {
 public:
  explicit FrameWriter(beast::tcp_stream&& stream) : ws_(std::move(stream)) {}
  virtual ~FrameWriter() = default;

  // Queues a text frame; on the server's thread (other threads go through `deliver`).
  void send(std::string frame) {
    // Posting to the stream's strand puts the change to `outbox_` in line with the read and write
    // handlers, so the queue needs no lock. The captured pointer keeps the session alive until the
    // frame is queued.
    net::post(ws_.get_executor(), [self = this->shared_from_this(), this, frame = std::move(frame)]() mutable {
      outbox_.push_back(std::move(frame));
      // Only one write may be under way on a WebSocket stream. The first frame starts it; a second
      // one just waits in the queue until the first one's handler pops its frame and writes the
      // next.
      if (outbox_.size() == 1) write();
    });
  }

 protected:
  virtual void take(const std::string& text) = 0;
  // The connection ended (a read or a write failed).
  virtual void ended() {}

  void read() {
    // `self` keeps the session alive; the calls go through this base, where they are declared.
    ws_.async_read(buffer_, [self = this->shared_from_this(), this](beast::error_code ec, std::size_t) {
      if (ec) {
        ended();
        return;
      }
      std::string text = beast::buffers_to_string(buffer_.data());
      // The next read appends to the buffer, so without this the next message would begin with the
      // old one.
      buffer_.consume(buffer_.size());
      take(text);
      // The next read starts only after `take` has returned, so one read at a time is pending and
      // frames are handled in the order they arrive.
      read();
    });
  }

  websocket::stream<beast::tcp_stream> ws_;

 private:
  void write() {
    ws_.text(true);
    // The front frame is the write's buffer and must stay in place until the handler runs. Adding
    // frames at the back of a deque does not move it.
    ws_.async_write(net::buffer(outbox_.front()), [self = this->shared_from_this(), this](beast::error_code ec,
                                                                                      std::size_t) {
      if (ec) {
        outbox_.clear();
        ended();
        return;
      }
      outbox_.pop_front();
      if (!outbox_.empty()) write();
    });
  }

  beast::flat_buffer buffer_;
  std::deque<std::string> outbox_;
};

// One connected page: its calls go to the main thread, its replies and events come back here.
class BridgeSession : public FrameWriter<BridgeSession> {
 public:
  BridgeSession(beast::tcp_stream&& stream, std::shared_ptr<Shared> shared, std::string label)
      : FrameWriter(std::move(stream)), shared_(std::move(shared)), label_(std::move(label)) {}
  // Covers a session that goes without a failed read or write, such as one freed with the loop.
  // `events` must therefore outlive the server.
  ~BridgeSession() override { leave(); }

  void start(http::request<http::string_body> request) {
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    ws_.read_message_max(kLargestFrame);
    ws_.async_accept(request, [self = shared_from_this()](beast::error_code ec) {
      if (ec) return;
      // The page is registered before its first call is read, so an event caused by that call
      // already finds it. After a failed handshake neither happens and the session goes with its
      // last reference.
      self->join();
      self->read();
    });
  }

 private:
  void ended() override { leave(); }

  void join() {
    std::weak_ptr<BridgeSession> weak = shared_from_this();
    // The callback holds the session weakly, because a strong reference would keep a closed page
    // alive as long as it is registered. The payload is already JSON text and is inserted
    // unquoted.
    page_id_ = shared_->options.events->add_page(
        label_, [shared = shared_, weak](const std::string& name, const std::shared_ptr<const std::string>& payload) {
          deliver(*shared, weak, "{\"event\":" + json::quoted(name) + ",\"payload\":" + *payload + "}");
        });
  }

  void leave() {
    // Zero stands for "not registered". Resetting it makes repeated calls harmless: a failed read,
    // a failed write and the destructor can each lead here.
    if (page_id_ != 0) shared_->options.events->remove_page(page_id_);
    page_id_ = 0;
  }

  void take(const std::string& text) override {
    auto message = json::parse(text);
    if (!message) {
      // Text that does not parse has no id to answer to, so the reply carries null; the connection
      // stays open for further calls.
      send(reply_frame("null", commands::ErrorReply{"bad call: " + message.error().message()}));
      return;
    }
    std::string id = "null";
    // The id is sent back as the JSON it came as: 7 returns as 7 and "a" as "a". A missing one, or
    // one that cannot be written, returns as null.
    if (const json::Value* given = message->is_object() ? message->find("id") : nullptr) {
      if (auto written = json::write_text(*given)) id = std::move(*written);
    }
    auto call = commands::read_page_call(*message);
    if (!call) {
      send(reply_frame(id, commands::ErrorReply{call.error()}));
      return;
    }
    // Calls start on the main thread, as a window's do; the reply finds its way back here.
    std::weak_ptr<BridgeSession> weak = shared_from_this();
    // The session itself is not captured, since its last reference must not drop on the main
    // thread. The label is copied because the session may have ended by the time the call starts.
    shared_->options.main->run_on_main([shared = shared_, label = label_, weak, id, call = std::move(*call)]() mutable {
      commands::ReplyChannel reply([shared, weak, id](commands::Reply answer) {
        // A late answer to an ended session or a stopped server is dropped by `deliver`, so the
        // command need not know whether the page is still there.
        deliver(*shared, weak, reply_frame(id, std::move(answer)));
      });
      commands::start_page_call(std::move(call), label, shared->options.app, std::move(reply));
    });
  }

  std::shared_ptr<Shared> shared_;
  std::string label_;
  std::uint64_t page_id_ = 0;
};

// One control connection of the test: window changes go out, dialog answers come in.
class ControlSession : public FrameWriter<ControlSession> {
 public:
  ControlSession(beast::tcp_stream&& stream, std::shared_ptr<Shared> shared)
      : FrameWriter(std::move(stream)), shared_(std::move(shared)) {}

  void start(http::request<http::string_body> request) {
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    ws_.read_message_max(kLargestRequest);
    ws_.async_accept(request, [self = shared_from_this()](beast::error_code ec) {
      if (ec) return;
      {
        // The windows there are, then every later change: under one lock with the broadcasts.
        std::lock_guard lock(self->shared_->control_mutex);
        if (self->shared_->options.control.snapshot) {
          for (auto& frame : self->shared_->options.control.snapshot()) self->send(std::move(frame));
        }
        // The session joins the list after its snapshot frames are queued and before the lock is
        // released. A later change is thus sent after the snapshot, and none falls between the
        // two.
        self->shared_->controls.push_back(self);
      }
      self->read();
    });
  }

 private:
  // The control callbacks run on the server's thread. "dialog" is looked at first, so a frame with
  // both keys counts as a dialog answer; an account request without a callback set gets the error
  // reply.
  void take(const std::string& text) override {
    auto message = json::parse(text);
    // `find` is used only on an object; text that does not parse and other JSON values both end in
    // the error reply.
    const bool object = message && message->is_object();
    const json::Value* answer = object ? message->find("dialog") : nullptr;
    const json::Value* account = object ? message->find("account") : nullptr;
    const BridgeControl& control = shared_->options.control;
    if (answer) {
      if (control.queue_dialog_answer) control.queue_dialog_answer(*answer);
    } else if (account && account->is_string() && *account->as_string() == "register_device" &&
               control.register_device) {
      control.register_device();
    } else {
      send("{\"ok\":false,\"error\":\"a control frame is {\\\"dialog\\\": ANSWER} or "
           "{\\\"account\\\": \\\"register_device\\\"}\"}");
      return;
    }
    send("{\"ok\":true}");
  }

  std::shared_ptr<Shared> shared_;
};

// One HTTP connection: files of the bundle, or the upgrade to a bridge or control session.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(tcp::socket&& socket, std::shared_ptr<Shared> shared)
      : stream_(std::move(socket)), shared_(std::move(shared)) {}

  void read() {
    // A parser reads one message only, so each request on a kept connection gets a new one.
    // `buffer_` stays, as it may already hold the start of the next request.
    parser_.emplace();
    parser_->body_limit(kLargestRequest);
    // The deadline covers reading the request and writing its answer, and is set afresh for each
    // request, so an idle kept connection ends after 30 seconds.
    stream_.expires_after(std::chrono::seconds(30));
    http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) {
        self->close();
        return;
      }
      auto request = self->parser_->release();
      if (websocket::is_upgrade(request)) {
        self->upgrade(std::move(request));
      } else {
        self->respond(self->serve(request));
      }
    });
  }

 private:
  http::response<http::string_body> plain(const http::request<http::string_body>& request, http::status status,
                                          std::string text) {
    http::response<http::string_body> response{status, request.version()};
    response.set(http::field::content_type, "text/plain; charset=utf-8");
    response.set(http::field::cache_control, "no-store");
    response.body() = std::move(text);
    response.keep_alive(request.keep_alive());
    response.prepare_payload();
    return response;
  }

  http::response<http::string_body> serve(const http::request<http::string_body>& request) {
    if (request.method() != http::verb::get && request.method() != http::verb::head) {
      return plain(request, http::status::method_not_allowed, "only GET\n");
    }
    std::string_view target(request.target().data(), request.target().size());
    if (target.empty() || target.front() != '/') return plain(request, http::status::bad_request, "bad target\n");
    // The target is turned into a page address so that `page_path` decides which file it names.
    // When it gives no path, `files` is not asked and the answer is 404.
    auto path = shell::page_path(std::string(shell::kPageOrigin) + std::string(target.substr(1)));
    auto bytes = path ? shared_->options.files(*path) : std::nullopt;
    if (!bytes) return plain(request, http::status::not_found, "not found\n");
    http::response<http::string_body> response{http::status::ok, request.version()};
    response.set(http::field::content_type, std::string(shell::page_mime_type(*path)));
    response.set("Content-Security-Policy", std::string(shell::kPageContentPolicy));
    response.set("X-Content-Type-Options", "nosniff");
    response.set(http::field::cache_control, "no-store");
    response.keep_alive(request.keep_alive());
    if (request.method() == http::verb::get) response.body() = std::move(*bytes);
    response.prepare_payload();
    // A HEAD answer has no body, so `prepare_payload` cannot know the file's length and it is set
    // afterwards. `bytes` is still whole here because only GET moves it into the body.
    if (request.method() == http::verb::head) response.content_length(bytes->size());
    return response;
  }

  void upgrade(http::request<http::string_body> request) {
    BridgeTarget target = parse_target(std::string_view(request.target().data(), request.target().size()));
    bool control = target.path == "/control";
    if (target.path != "/bridge" && !control) {
      respond(plain(request, http::status::not_found, "not found\n"), true);
      return;
    }
    // A request without the header gives an empty text, which cannot equal the server's own origin
    // and is refused.
    std::string_view origin(request[http::field::origin].data(), request[http::field::origin].size());
    std::string refusal;
    if (origin != shared_->origin) {
      refusal = "a foreign origin";
    } else if (!same_token(target.query["token"], shared_->options.token)) {
      refusal = "a wrong token";
    } else if (!control && target.query["label"].empty()) {
      refusal = "no window label";
    }
    if (!refusal.empty()) {
      // The log names the first check that failed, while the client gets the same answer for all
      // of them.
      log::warn(kLogTarget, "test bridge: a connection was refused: " + refusal);
      respond(plain(request, http::status::forbidden, "refused\n"), true);
      return;
    }
    // The WebSocket stream applies its own timeouts. The 30 second deadline set for the HTTP
    // request has to go first, or it would cut the session off.
    stream_.expires_never();
    if (control) {
      // The stream moves to the new session and this object starts no further read, so it goes
      // when the current handler returns. The same holds for a bridge session below.
      std::make_shared<ControlSession>(std::move(stream_), shared_)->start(std::move(request));
      return;
    }
    std::make_shared<BridgeSession>(std::move(stream_), shared_, target.query["label"])->start(std::move(request));
  }

  void respond(http::response<http::string_body> response, bool last = false) {
    if (last) response.keep_alive(false);
    // The write only refers to the response, so the handler's shared pointer keeps it alive until
    // the last byte is sent.
    auto held = std::make_shared<http::response<http::string_body>>(std::move(response));
    http::async_write(stream_, *held, [self = shared_from_this(), held](beast::error_code ec, std::size_t) {
      if (ec || !held->keep_alive()) {
        self->close();
        return;
      }
      self->read();
    });
  }

  void close() {
    beast::error_code ignored;
    // Ends the sending side only. With no further operation started, the session's last reference
    // then drops and the socket closes with it.
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
  }

  beast::tcp_stream stream_;
  std::shared_ptr<Shared> shared_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
};

}  // namespace

struct BridgeServer::Impl {
  // Declared before the acceptor, which is built on it, and so destroyed after it.
  net::io_context io{1};
  tcp::acceptor acceptor{io};
  std::shared_ptr<Shared> shared = std::make_shared<Shared>();
  std::uint16_t port = 0;
  std::thread thread;

  void accept() {
    acceptor.async_accept(net::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
      // A closed acceptor ends the chain of accepts. Any other failed accept is passed over and
      // the next one is started.
      if (!acceptor.is_open()) return;
      if (!ec) std::make_shared<HttpSession>(std::move(socket), shared)->read();
      accept();
    });
  }
};

// Everything that can fail happens before the thread starts, so an error returns with nothing
// running. On success the server is already listening when the caller gets it.
std::expected<std::unique_ptr<BridgeServer>, std::string> BridgeServer::start(BridgeOptions options) {
  beast::error_code ec;
  auto address = net::ip::make_address(options.address, ec);
  // `make_address` reads numeric addresses only, so a host name such as "localhost" is refused
  // here as well.
  if (ec || !address.is_loopback()) return std::unexpected("the test bridge serves loopback only, not " + options.address);
  auto impl = std::make_unique<Impl>();
  tcp::endpoint endpoint(address, options.port);
  impl->acceptor.open(endpoint.protocol(), ec);
  // Each step runs only while there is no error, so `ec` still holds the first failure for the
  // message below.
  if (!ec) impl->acceptor.set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) impl->acceptor.bind(endpoint, ec);
  if (!ec) impl->acceptor.listen(net::socket_base::max_listen_connections, ec);
  if (ec) return std::unexpected("the test bridge cannot listen on " + options.address + ": " + ec.message());
  // The port is read back from the socket because asking for port 0 lets the system choose one.
  const std::uint16_t port = impl->port = impl->acceptor.local_endpoint().port();
  std::string host = address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
  impl->shared->origin = "http://" + host + ":" + std::to_string(port);
  impl->shared->options = std::move(options);
  impl->shared->io = &impl->io;
  // An accept has to be pending before the loop runs, since `run` returns at once when it has no
  // work.
  impl->accept();
  impl->thread = std::thread([io = &impl->io] {
    pthread_setname_np(pthread_self(), "vandu-bridge");
    io->run();
  });
  return std::unique_ptr<BridgeServer>(new BridgeServer(std::move(impl)));
}

BridgeServer::BridgeServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

BridgeServer::~BridgeServer() {
  {
    // Clearing the pointer under the lock waits for a `deliver` in progress and makes later ones
    // drop their frames, so nothing is posted to the loop after it is gone.
    std::lock_guard lock(impl_->shared->io_mutex);
    impl_->shared->io = nullptr;
  }
  net::post(impl_->io, [impl = impl_.get()] {
    beast::error_code ignored;
    impl->acceptor.close(ignored);
  });
  impl_->io.stop();
  // The handlers use `Impl`, so the thread must have ended before it is freed. The server must not
  // be destroyed on its own thread, which cannot join itself.
  if (impl_->thread.joinable()) impl_->thread.join();
}

std::uint16_t BridgeServer::port() const { return impl_->port; }

std::string BridgeServer::origin() const { return impl_->shared->origin; }

void BridgeServer::broadcast_control(std::string frame) {
  std::lock_guard lock(impl_->shared->control_mutex);
  auto& controls = impl_->shared->controls;
  // Ended control sessions are not removed when they close; their entries are swept out here, at
  // the next broadcast.
  std::erase_if(controls, [](const std::weak_ptr<ControlSession>& c) { return c.expired(); });
  for (const auto& weak : controls) deliver(*impl_->shared, weak, frame);
}

// For "opened", "details-4" and "/d" the frame is
// {"window":"opened","label":"details-4","route":"/d"}; quoting each part keeps the frame valid
// JSON when a label or route holds a quote.
std::string window_frame(std::string_view change, const std::string& label, const std::string& route) {
  return "{\"window\":" + json::quoted(change) + ",\"label\":" + json::quoted(label) + ",\"route\":" +
         json::quoted(route) + "}";
}

}  // namespace nuvex::app::testbridge
