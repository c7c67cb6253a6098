/*
 * Runs an HTTPS and WebSocket server on the loopback address inside the test process, so tests can
 * script its answers and inspect what clients sent. One thread accepts, and each connection gets a
 * thread that logs every parsed request before answering it. Test methods and connection threads
 * share `State::data` under its mutex, and `changed` wakes the waits when the log or other watched
 * state moves. Where both locks are held, `threads_mutex` is taken before `data.mutex`; keep that
 * order to avoid a deadlock.
 */
#include "testing/account_service/account_service_standin.hpp"

#include <utility>  // before Boost.Asio/Beast (1.74 misses it with GCC 12)

#include <sys/socket.h>

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <cctype>
#include <thread>

#include "nuvex-base/platform/random_id.hpp"
#include "testing/account_service/detail/realtime_session.hpp"
#include "testing/account_service/detail/standin_state.hpp"
#include "testing/tls/test_ca.hpp"
#include "testing/tls/tls_listener.hpp"

namespace nuvex::testing::account_service {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

// Lives on the heap at a fixed address, because the accept and connection threads hold references
// to it until stop() has joined them. `acceptor` is declared after `io` so that it is destroyed
// first.
struct AccountServiceStandIn::State {
  const tls::TestCa* ca = nullptr;
  detail::ServiceData data;
  asio::io_context io;
  asio::ssl::context ssl{asio::ssl::context::tls_server};
  tcp::acceptor acceptor{io};
  std::uint16_t port = 0;
  std::thread accept_thread;
  std::mutex threads_mutex;  // "account stand-in threads lock"
  std::vector<std::thread> connections;
  // Raw handles of sockets that the connection threads own; stop() uses them only to shut the
  // sockets down and wake blocked reads.
  std::vector<int> sockets;
};

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
  // plain char above 127 may be.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

ServiceRequest logged_request(const beast::http::request<beast::http::string_body>& req) {
  ServiceRequest out;
  out.method = std::string(req.method_string());
  out.target = std::string(req.target());
  // Without a "?" find gives npos, and substr then keeps the whole target.
  out.path = out.target.substr(0, out.target.find('?'));
  for (const auto& field : req) out.headers.emplace_back(lower(std::string(field.name_string())), std::string(field.value()));
  out.body = req.body();
  return out;
}

constexpr std::string_view kRealtimePath = "/realtime/v1/websocket";

// The key of a realtime upgrade: the `apikey` query parameter.
bool realtime_key_matches(const std::string& target, const std::string& key) {
  // For "/realtime/v1/websocket?v=1&apikey=abc" the loop sees "v=1", then "apikey=abc", and
  // compares "abc". The first `apikey` decides, and its value is compared as sent, without
  // percent-decoding.
  const auto query = target.find('?');
  std::string_view rest = query == std::string::npos ? std::string_view() : std::string_view(target).substr(query + 1);
  while (!rest.empty()) {
    const auto amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    if (pair.starts_with("apikey=")) return pair.substr(7) == key;
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  return false;
}

// A realtime upgrade: logged, refused without the key, else served as a WebSocket until it ends.
// False when the request is no realtime upgrade.
bool serve_realtime(AccountServiceStandIn::State& state, detail::TlsStream& stream, asio::io_context& io,
                    const beast::http::request<beast::http::string_body>& req, beast::error_code& ec) {
  ServiceRequest request = logged_request(req);
  // Returns before logging, since serve_connection logs ordinary requests itself; logging here too
  // would count them twice.
  if (request.path != kRealtimePath || !beast::websocket::is_upgrade(req)) return false;
  std::shared_ptr<detail::RealtimeSession> session;
  {
    std::lock_guard lock(state.data.mutex);
    const bool allowed = realtime_key_matches(request.target, state.data.api_key);
    request.status = allowed ? 101 : 401;
    state.data.log.push_back(request);
    state.data.changed.notify_all();
    // The stopping test and the registration share one lock, so stop() either finds the session in
    // the list and ends it, or no session is made.
    if (allowed && !state.data.stopping) {
      session = std::make_shared<detail::RealtimeSession>(state.data, stream, io, ++state.data.realtime_connections);
      state.data.realtime.push_back(session);
    }
  }
  if (session) {
    // Runs outside the lock, as it lasts as long as the WebSocket does and other threads need the
    // data meanwhile.
    session->run(req);
    return true;
  }
  beast::http::response<beast::http::string_body> res{beast::http::status::unauthorized, 11};
  res.set(beast::http::field::content_type, "application/json");
  res.body() = R"({"message":"No API key found in request"})";
  res.keep_alive(false);
  res.prepare_payload();
  beast::http::write(stream, res, ec);
  return true;
}

// Serves one connection from handshake to close on its own thread. `io` is a parameter so that it
// outlives the local `stream`, whose socket depends on it.
void serve_connection(AccountServiceStandIn::State& state, std::unique_ptr<asio::io_context> io, tcp::socket socket) {
  beast::error_code ec;
  detail::TlsStream stream(std::move(socket), state.ssl);
  stream.handshake(asio::ssl::stream_base::server, ec);
  if (ec) return;
  // Kept across requests: a read may take in bytes of the next request, which must still be there
  // for the following round.
  beast::flat_buffer buffer;
  for (;;) {
    beast::http::request<beast::http::string_body> req;
    beast::http::read(stream, buffer, req, ec);
    if (ec) break;
    if (serve_realtime(state, stream, *io, req, ec)) break;
    ServiceRequest request = logged_request(req);
    RawReply reply;
    {
      std::unique_lock lock(state.data.mutex);
      // The entry is found again by index because answer_request is given the lock; if it lets go
      // of it while waiting, other connections may append and move the vector's elements.
      const std::size_t index = state.data.log.size();
      state.data.log.push_back(request);
      state.data.changed.notify_all();
      reply = detail::answer_request(state.data, lock, request);
      state.data.log[index].status = reply.status;
      // A second wake-up, for waits whose predicate looks at the status rather than at the
      // request's arrival.
      state.data.changed.notify_all();
    }
    beast::http::response<beast::http::string_body> res{static_cast<beast::http::status>(reply.status), 11};
    if (!reply.content_type.empty()) res.set(beast::http::field::content_type, reply.content_type);
    if (!reply.location.empty()) res.set(beast::http::field::location, reply.location);
    res.body() = std::move(reply.body);
    res.keep_alive(req.keep_alive());
    // Must follow the body and keep-alive settings, since it derives the length headers from the
    // finished message.
    res.prepare_payload();
    beast::http::write(stream, res, ec);
    if (ec || !req.keep_alive()) break;
  }
  stream.shutdown(ec);
  // Off the list before the socket closes, so a stop never shuts a reused descriptor.
  std::lock_guard lock(state.threads_mutex);
  std::erase(state.sockets, stream.next_layer().native_handle());
}

void accept_loop(AccountServiceStandIn::State& state) {
  for (;;) {
    beast::error_code ec;
    // Each connection has its own io_context: a realtime WebSocket runs on it.
    auto io = std::make_unique<asio::io_context>();
    tcp::socket socket(*io);
    state.acceptor.accept(socket, ec);
    // This is also the normal way out: stop() shuts the listening socket down, which makes the
    // blocked accept fail.
    if (ec) return;
    std::lock_guard lock(state.threads_mutex);
    {
      std::lock_guard data_lock(state.data.mutex);
      if (state.data.stopping) return;
    }
    // Read before the socket is moved into the lambda, because a moved-from socket no longer has
    // the handle.
    state.sockets.push_back(socket.native_handle());
    state.connections.emplace_back([&state, io = std::move(io), s = std::move(socket)]() mutable {
      serve_connection(state, std::move(io), std::move(s));
    });
  }
}

}  // namespace

std::optional<std::string> ServiceRequest::header(std::string_view name) const {
  // logged_request stores header names in lower case, so lowering the wanted name makes the lookup
  // case-insensitive. With repeated headers the first one wins.
  const std::string wanted = lower(name);
  for (const auto& [key, value] : headers) {
    if (key == wanted) return value;
  }
  return std::nullopt;
}

AccountServiceStandIn::AccountServiceStandIn() : state_(std::make_unique<State>()) {}

AccountServiceStandIn::~AccountServiceStandIn() { stop(); }

// The accept thread starts last, once the key, certificate and port are set, so it never sees
// half-built state. On an earlier failure the unique_ptr destroys the service, and stop() then
// finds no thread to join.
std::expected<std::unique_ptr<AccountServiceStandIn>, std::string> AccountServiceStandIn::start() {
  auto ca = tls::TestCa::shared();
  if (!ca) return std::unexpected("test CA: " + ca.error());
  std::unique_ptr<AccountServiceStandIn> service(new AccountServiceStandIn());
  State& s = *service->state_;
  s.ca = *ca;
  // A public anonymous key of the service's form: three base64url sections joined by dots.
  s.data.api_key = "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9." + platform::new_uuid() + "." + platform::new_uuid();
  auto port = tls::listen_with_test_certificate(*s.ca, s.ssl, s.acceptor);
  if (!port) return std::unexpected(port.error());
  s.port = *port;
  s.accept_thread = std::thread([&s] { accept_loop(s); });
  return service;
}

std::string AccountServiceStandIn::endpoint() const { return "https://127.0.0.1:" + std::to_string(state_->port); }

std::string AccountServiceStandIn::api_key() const { return state_->data.api_key; }

std::filesystem::path AccountServiceStandIn::ca_file() const { return state_->ca->ca_cert_path(); }

void AccountServiceStandIn::set_browser_user(const std::string& user_id) {
  std::lock_guard lock(state_->data.mutex);
  state_->data.browser_user = user_id;
}

void AccountServiceStandIn::refuse_next_authorize(std::string error, std::string description) {
  std::lock_guard lock(state_->data.mutex);
  // Holds a single refusal: a second call before the first is used replaces it.
  state_->data.authorize_refusal.emplace(std::move(error), std::move(description));
}

void AccountServiceStandIn::add_user(StandInUser user) {
  std::lock_guard lock(state_->data.mutex);
  // The key is copied first because `user` is moved from in the next call. A user with the same id
  // is replaced.
  const std::string id = user.id;
  state_->data.users.insert_or_assign(id, std::move(user));
}

json::Value AccountServiceStandIn::issue_session(const std::string& user_id, std::chrono::seconds lifetime) {
  std::lock_guard lock(state_->data.mutex);
  const auto kept = state_->data.lifetime;
  // new_session takes the lifetime from the shared data, so it is swapped in and put back under
  // one lock; no request can see the temporary value.
  state_->data.lifetime = lifetime;
  json::Value session = detail::new_session(state_->data, user_id);
  state_->data.lifetime = kept;
  return session;
}

void AccountServiceStandIn::set_token_lifetime(std::chrono::seconds lifetime) {
  std::lock_guard lock(state_->data.mutex);
  state_->data.lifetime = lifetime;
}

void AccountServiceStandIn::set_confirm_signups(bool on) {
  std::lock_guard lock(state_->data.mutex);
  state_->data.confirm_signups = on;
}

void AccountServiceStandIn::answer_refresh(RefreshAnswer answer) {
  std::lock_guard lock(state_->data.mutex);
  state_->data.refresh = answer;
}

void AccountServiceStandIn::release_held() {
  std::lock_guard lock(state_->data.mutex);
  // A growing count needs no reset between releases, as a flag would; each call gives waiters a
  // new value to notice.
  ++state_->data.release_round;
  state_->data.changed.notify_all();
}

std::size_t AccountServiceStandIn::held_refreshes() const {
  std::lock_guard lock(state_->data.mutex);
  return state_->data.held;
}

void AccountServiceStandIn::script_next(const std::string& path, RawReply reply) {
  std::lock_guard lock(state_->data.mutex);
  // Replies for the same path queue up in call order.
  state_->data.scripted[path].push_back(std::move(reply));
}

void AccountServiceStandIn::seed_pairing(PairingRow row) {
  std::lock_guard lock(state_->data.mutex);
  state_->data.pairings.push_back(std::move(row));
}

std::vector<PairingRow> AccountServiceStandIn::pairing_rows() const {
  std::lock_guard lock(state_->data.mutex);
  return state_->data.pairings;
}

std::vector<json::Value> AccountServiceStandIn::device_rows() const {
  std::lock_guard lock(state_->data.mutex);
  std::vector<json::Value> rows;
  for (const auto& [user, row] : state_->data.devices) rows.push_back(row);
  return rows;
}

std::vector<json::Value> AccountServiceStandIn::relay_session_rows() const {
  std::lock_guard lock(state_->data.mutex);
  return state_->data.relay_sessions;
}

std::vector<RealtimeFrame> AccountServiceStandIn::realtime_frames() const {
  std::lock_guard lock(state_->data.mutex);
  return state_->data.realtime_frames;
}

bool AccountServiceStandIn::wait_for_realtime(const std::function<bool(const std::vector<RealtimeFrame>&)>& predicate,
                                              std::chrono::milliseconds bound) const {
  std::unique_lock lock(state_->data.mutex);
  // The predicate runs with the data mutex held, so it should look only at the frames it is given;
  // calling a locking method such as realtime_frames() would lock the mutex twice on one thread.
  // The result is false if the time runs out first.
  return state_->data.changed.wait_for(lock, bound, [&] { return predicate(state_->data.realtime_frames); });
}

std::vector<std::string> AccountServiceStandIn::realtime_members(const std::string& topic) const {
  std::lock_guard lock(state_->data.mutex);
  std::vector<std::string> keys;
  for (const auto& session : state_->data.realtime) {
    // A session counts only once it has joined; a key used by two joined sessions on the topic is
    // listed twice.
    if (session->joined && session->topic == topic) keys.push_back(session->presence_key);
  }
  return keys;
}

namespace {

// The caller must hold the data mutex. Among sessions sharing a key, the earliest registered
// joined one is chosen; null means there is none.
std::shared_ptr<detail::RealtimeSession> joined_session(const detail::ServiceData& data, const std::string& key) {
  for (const auto& session : data.realtime) {
    if (session->joined && session->presence_key == key) return session;
  }
  return nullptr;
}

}  // namespace

bool AccountServiceStandIn::realtime_send(const std::string& presence_key, std::string text) {
  std::lock_guard lock(state_->data.mutex);
  auto session = joined_session(state_->data, presence_key);
  if (session) session->send_text(std::move(text));
  // True says that a joined session was found, not that the client has received the text.
  return session != nullptr;
}

bool AccountServiceStandIn::realtime_fault(const std::string& presence_key, RealtimeFault fault) {
  std::lock_guard lock(state_->data.mutex);
  auto session = joined_session(state_->data, presence_key);
  if (session) session->meet(fault);
  return session != nullptr;
}

std::vector<ServiceRequest> AccountServiceStandIn::requests() const {
  std::lock_guard lock(state_->data.mutex);
  return state_->data.log;
}

std::vector<ServiceRequest> AccountServiceStandIn::requests_for(std::string_view path) const {
  std::vector<ServiceRequest> out;
  // requests() returns a copy, so moving entries out of it leaves the log itself intact.
  for (ServiceRequest& r : requests()) {
    if (r.path == path) out.push_back(std::move(r));
  }
  return out;
}

bool AccountServiceStandIn::wait_for(const std::function<bool(const std::vector<ServiceRequest>&)>& predicate,
                                     std::chrono::milliseconds bound) const {
  std::unique_lock lock(state_->data.mutex);
  // Tested once before sleeping, so requests logged before the call count too. As in
  // wait_for_realtime, the predicate runs under the lock.
  return state_->data.changed.wait_for(lock, bound, [&] { return predicate(state_->data.log); });
}

bool AccountServiceStandIn::wait_for_held(std::size_t count, std::chrono::milliseconds bound) const {
  std::unique_lock lock(state_->data.mutex);
  // At least `count`, not exactly, so a further held refresh cannot make the wait miss its moment;
  // 0 returns true at once.
  return state_->data.changed.wait_for(lock, bound, [&] { return state_->data.held >= count; });
}

// Ends the server in a fixed order: mark stopping and end the sessions, wake and join the accept
// thread, then shut the sockets and join the connections. Later calls return at the flag, so the
// destructor may follow an explicit stop.
void AccountServiceStandIn::stop() {
  State& s = *state_;
  {
    std::lock_guard lock(s.data.mutex);
    if (s.data.stopping) return;
    s.data.stopping = true;
    s.data.changed.notify_all();
    for (const auto& session : s.data.realtime) session->end();
  }
  ::shutdown(s.acceptor.native_handle(), SHUT_RDWR);
  // Joined before the lists are read, so no connection can be added after they are taken.
  if (s.accept_thread.joinable()) s.accept_thread.join();
  std::vector<std::thread> connections;
  {
    std::lock_guard lock(s.threads_mutex);
    for (int fd : s.sockets) ::shutdown(fd, SHUT_RDWR);
    // The threads are taken out under the lock but joined after it is released: each one may need
    // `threads_mutex` to remove its socket, and joining while holding it would deadlock.
    connections.swap(s.connections);
  }
  for (std::thread& t : connections) t.join();
  beast::error_code ec;
  s.acceptor.close(ec);
}

}  // namespace nuvex::testing::account_service
