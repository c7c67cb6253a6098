#include "testing/sponsorblock/sponsorblock_stand_in.hpp"

#include <utility>  // before Boost.Asio/Beast (1.74 misses it with GCC 12)

#include <sys/socket.h>

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-base/url/form_urlencoded.hpp"
#include "testing/fixtures/sha256.hpp"
#include "testing/tls/test_ca.hpp"
#include "testing/tls/tls_listener.hpp"

namespace nuvex::testing::sponsorblock {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// The I/O here is blocking, so the io_context is never run and serves only to create the sockets.
// It is declared before the acceptor because the acceptor is built from it and has to be destroyed
// first.
struct SponsorBlockStandIn::State {
  const tls::TestCa* ca = nullptr;
  asio::io_context io;
  asio::ssl::context ssl{asio::ssl::context::tls_server};
  tcp::acceptor acceptor{io};
  std::uint16_t port = 0;
  std::thread acceptor_thread;

  mutable std::mutex mutex;  // "SponsorBlock stand-in lock": everything below
  // Held workers and callers of wait_for wait on this same variable for different conditions, so
  // changes are announced with notify_all; waking a single thread could pick the wrong one.
  mutable std::condition_variable_any changed;
  std::map<std::string, std::vector<json::Value>> videos;
  SponsorAnswer mode = SponsorAnswer::segments;
  // A count and not a flag: a held worker compares it with the value it saw on arrival, so a
  // release reaches the requests already waiting and needs no reset.
  std::uint64_t release_round = 0;
  bool stopping = false;
  std::vector<SponsorRequest> log;
  std::vector<std::thread> workers;
  // Plain descriptors of the connections whose sockets the workers own, kept so that stop() can
  // shut them down and end blocking reads. Each worker removes its own entry before its socket
  // closes.
  std::vector<int> open_sockets;
};

namespace {

struct Answer {
  int status = 200;
  std::string content_type = "application/json";
  std::string body;
};

// Exactly four hex digits of either case: "aB1f" passes, "ab1" and "ab1f0" do not.
bool is_hex_prefix(std::string_view text) {
  return text.size() == 4 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

// A query value that must be a JSON array of strings; `fallback` when the key is absent.
std::optional<std::vector<std::string>> string_list(const url::NameValueList& query, std::string_view key,
                                                    std::vector<std::string> fallback) {
  // The first entry with the key decides. The value ["sponsor","intro"] gives two items, while a
  // bare sponsor is not JSON and gives nullopt, which the caller answers with 400. An empty array
  // is valid but matches no segment.
  for (const auto& [name, value] : query) {
    if (name != key) continue;
    auto tree = json::parse(value);
    if (!tree || !tree->as_array()) return std::nullopt;
    std::vector<std::string> items;
    for (const json::Value& item : *tree->as_array()) {
      if (!item.as_string()) return std::nullopt;
      items.push_back(*item.as_string());
    }
    return items;
  }
  return fallback;
}

// A segment without the key, or with a value that is not a string, counts as not listed.
bool listed(const std::vector<std::string>& list, const json::Value* value) {
  return value && value->as_string() && std::find(list.begin(), list.end(), *value->as_string()) != list.end();
}

// The service's answer to one skipSegments request (called with the lock held).
Answer segments_answer(const SponsorBlockStandIn::State& state, std::string_view path, std::string_view query_text) {
  constexpr std::string_view kRoute = "/api/skipSegments/";
  if (!path.starts_with(kRoute)) return {404, "text/plain", "Not Found"};
  std::string prefix(path.substr(kRoute.size()));
  if (!is_hex_prefix(prefix)) return {400, "text/plain", "Hash prefix does not match format requirements."};
  // The prefix is lowered because starts_with compares exact characters; "AB1F" and "ab1f" thus
  // find the same videos.
  std::transform(prefix.begin(), prefix.end(), prefix.begin(), [](unsigned char c) { return std::tolower(c); });
  const url::NameValueList query = url::parse_form_urlencoded(query_text);
  const auto categories = string_list(query, "categories", {"sponsor"});
  const auto actions = string_list(query, "actionTypes", {"skip"});
  if (!categories || !actions) return {400, "text/plain", "Bad parameters"};
  json::Array found;
  // Several videos can share a four-digit prefix, and each one with a matching segment gets its
  // own object in the reply. The full ID and hash let the client pick out its video.
  for (const auto& [id, segments] : state.videos) {
    const std::string hash = fixtures::sha256_hex(id);
    if (!hash.starts_with(prefix)) continue;
    json::Array kept;
    for (const json::Value& segment : segments) {
      if (listed(*categories, segment.find("category")) && listed(*actions, segment.find("actionType"))) {
        kept.push_back(segment);
      }
    }
    // A video whose segments are all filtered out is left out entirely; if that leaves no video,
    // the reply is 404 and not an empty array.
    if (kept.empty()) continue;
    found.push_back(json::Object{{"videoID", id}, {"hash", hash}, {"segments", std::move(kept)}});
  }
  if (found.empty()) return {404, "text/plain", "Not Found"};
  return {200, "application/json", json::to_text(json::Value(std::move(found)))};
}

// Runs on the connection's own worker thread until the client closes, an error occurs or the
// service stops. A failed handshake skips the loop but still reaches the cleanup at the end.
void serve(SponsorBlockStandIn::State& state, tcp::socket socket) {
  beast::error_code ec;
  asio::ssl::stream<tcp::socket> stream(std::move(socket), state.ssl);
  stream.handshake(asio::ssl::stream_base::server, ec);
  beast::flat_buffer buffer;
  while (!ec) {
    http::request<http::string_body> request;
    http::read(stream, buffer, request, ec);
    if (ec) break;
    SponsorRequest logged;
    logged.method = std::string(request.method_string());
    logged.target = std::string(request.target());
    const auto question = logged.target.find('?');
    logged.path = logged.target.substr(0, question);
    const std::string query = question == std::string::npos ? "" : logged.target.substr(question + 1);
    logged.user_agent = std::string(request[http::field::user_agent]);
    Answer answer;
    {
      std::unique_lock lock(state.mutex);
      // The request is logged before it is answered, so wait_for can see one that is still held.
      // The index is kept instead of a reference because the wait below gives up the lock, and
      // another worker's push_back may then move the log's elements.
      const std::size_t index = state.log.size();
      state.log.push_back(logged);
      state.changed.notify_all();
      if (state.mode == SponsorAnswer::held) {
        // The round is read under the same lock that release_held takes, so no release can slip in
        // between. A request arriving in round 0 goes on once the round is 1, even if the mode has
        // been set to held again by then.
        const std::uint64_t round = state.release_round;
        state.changed.wait(lock, [&] { return state.stopping || state.release_round != round; });
        // Leaving the block also releases the lock, which the cleanup after the loop takes again.
        if (state.stopping) break;
      }
      // The mode is read again after a wait, so a released request gets the answer in force when
      // its worker wakes.
      if (state.mode == SponsorAnswer::failure) {
        answer = {500, "text/plain", "Internal Server Error"};
      } else if (state.mode == SponsorAnswer::not_json) {
        answer = {200, "text/html", "<html><body>Service unavailable</body></html>"};
      } else {
        answer = segments_answer(state, logged.path, query);
      }
      // The status is recorded before the reply is sent, so a caller may see it slightly before
      // the client has the response. The lock ends with this block, and a slow client does not
      // hold up other workers.
      state.log[index].status = answer.status;
      state.changed.notify_all();
    }
    http::response<http::string_body> response{static_cast<http::status>(answer.status), 11};
    response.set(http::field::content_type, answer.content_type);
    response.body() = std::move(answer.body);
    response.keep_alive(request.keep_alive());
    // Sets the content length from the body, so it has to follow the assignment of the body.
    response.prepare_payload();
    http::write(stream, response, ec);
    if (!request.keep_alive()) break;
  }
  // This can block until the client answers. The descriptor is still listed at this point, so
  // stop() can end the wait.
  stream.shutdown(ec);
  std::lock_guard lock(state.mutex);
  // The socket closes only when stream is destroyed, after this line. Removing the entry first
  // keeps stop() from shutting down a descriptor number that the system has already given to
  // something else.
  std::erase(state.open_sockets, stream.next_layer().native_handle());
}

}  // namespace

SponsorBlockStandIn::SponsorBlockStandIn() : state_(std::make_unique<State>()) {}

SponsorBlockStandIn::~SponsorBlockStandIn() { stop(); }

std::expected<std::unique_ptr<SponsorBlockStandIn>, std::string> SponsorBlockStandIn::start() {
  auto ca = tls::TestCa::shared();
  if (!ca) return std::unexpected("test CA: " + ca.error());
  std::unique_ptr<SponsorBlockStandIn> service(new SponsorBlockStandIn());
  State& s = *service->state_;
  s.ca = *ca;
  // The port is bound before the accepting thread starts, so a client can connect as soon as
  // start() returns. On failure the destructor runs stop() with no thread started, which the
  // joinable check there allows for.
  auto port = tls::listen_with_test_certificate(*s.ca, s.ssl, s.acceptor);
  if (!port) return std::unexpected(port.error());
  s.port = *port;
  // The thread keeps a reference to the State, which lives on the heap; handing the service
  // pointer to the caller does not move it.
  s.acceptor_thread = std::thread([&s] {
    for (;;) {
      beast::error_code error;
      tcp::socket socket = s.acceptor.accept(error);
      if (error) return;
      // Registering the socket and starting its worker under one lock leaves stop() two cases: the
      // connection is already listed and gets shut down, or stopping is seen here and the new
      // socket is simply closed.
      std::lock_guard lock(s.mutex);
      if (s.stopping) return;
      s.open_sockets.push_back(socket.native_handle());
      s.workers.emplace_back([&s, c = std::move(socket)]() mutable { serve(s, std::move(c)); });
    }
  });
  return service;
}

std::string SponsorBlockStandIn::base() const { return "https://127.0.0.1:" + std::to_string(state_->port); }

std::filesystem::path SponsorBlockStandIn::ca_file() const { return state_->ca->ca_cert_path(); }

json::Value SponsorBlockStandIn::segment(double start, double end, std::string category, std::string action_type) {
  // The counter runs on through the whole process and is shared by all instances, so the UUIDs
  // "uuid-1", "uuid-2" and so on depend on the order of calls.
  static int counter = 0;
  return json::Object{{"segment", json::Array{start, end}},
                      {"category", std::move(category)},
                      {"actionType", std::move(action_type)},
                      {"UUID", "uuid-" + std::to_string(++counter)},
                      {"videoDuration", 0}};
}

void SponsorBlockStandIn::add_segments(const std::string& video_id, std::vector<json::Value> segments) {
  std::lock_guard lock(state_->mutex);
  auto& list = state_->videos[video_id];
  list.insert(list.end(), std::make_move_iterator(segments.begin()), std::make_move_iterator(segments.end()));
}

// Changing the mode does not wake requests that are already held; that takes release_held() or
// stop().
void SponsorBlockStandIn::answer(SponsorAnswer answer) {
  std::lock_guard lock(state_->mutex);
  state_->mode = answer;
}

void SponsorBlockStandIn::release_held() {
  std::lock_guard lock(state_->mutex);
  // The mode goes back to segments as well, otherwise the next request would be held again.
  state_->mode = SponsorAnswer::segments;
  ++state_->release_round;
  state_->changed.notify_all();
}

std::vector<SponsorRequest> SponsorBlockStandIn::requests() const {
  std::lock_guard lock(state_->mutex);
  return state_->log;
}

bool SponsorBlockStandIn::wait_for(const std::function<bool(const std::vector<SponsorRequest>&)>& predicate,
                                   std::chrono::milliseconds bound) const {
  std::unique_lock lock(state_->mutex);
  // The predicate runs with the lock held, so it must use only the log it is given: calling
  // requests() from inside it would lock the same mutex twice. Earlier requests count too, and the
  // result is false if the condition still fails when the time is up.
  return state_->changed.wait_for(lock, bound, [&] { return predicate(state_->log); });
}

void SponsorBlockStandIn::stop() {
  State& s = *state_;
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(s.mutex);
    // A later call, such as the destructor's after an explicit stop, ends here.
    if (s.stopping) return;
    s.stopping = true;
    s.changed.notify_all();
    for (int fd : s.open_sockets) ::shutdown(fd, SHUT_RDWR);
  }
  ::shutdown(s.acceptor.native_handle(), SHUT_RDWR);
  // The accepting thread is joined first, because after that no new worker can appear and the list
  // taken below is complete.
  if (s.acceptor_thread.joinable()) s.acceptor_thread.join();
  {
    std::lock_guard lock(s.mutex);
    workers.swap(s.workers);
  }
  // The joins happen without the lock, since each finishing worker needs it to remove its
  // descriptor.
  for (std::thread& worker : workers) worker.join();
  beast::error_code ec;
  s.acceptor.close(ec);
}

}  // namespace nuvex::testing::sponsorblock
