/*
 * Answers BitTorrent announces over HTTP on a loopback port, one client at a time. `start` opens
 * the listener and hands it to a thread running `serve`, which passes each accepted connection to
 * `answer` and closes it afterwards. `answer` reads the request head, updates the swarm for the
 * announced hash and replies with a bencoded dictionary. The swarms and the announce count are
 * shared with the threads that call `peers_of` and `announces`, so both sides take `mutex_`. The
 * port is set before the thread starts and isn't changed after, so `announce_url` reads it without
 * the lock.
 */
#include "testing/torrent/tracker_stand_in.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "nuvex-base/url/percent_encoding.hpp"
#include "testing/fixtures/sha256.hpp"

namespace nuvex::testing::torrent {
namespace {

// The query's pairs, each value percent-decoded to its bytes (an info hash is binary).
std::map<std::string, std::string> query_of(const std::string& target) {
  std::map<std::string, std::string> out;
  auto q = target.find('?');
  if (q == std::string::npos) return out;
  std::string rest = target.substr(q + 1);
  std::size_t start = 0;
  // The bound is `<=` because `end + 1` steps one past the size after the last pair. For "a=1&b=2"
  // (7 characters) `start` goes 0, 4, 8, and 8 ends the loop. A pair without "=" is dropped, and
  // the last of duplicate keys wins.
  while (start <= rest.size()) {
    auto end = rest.find('&', start);
    if (end == std::string::npos) end = rest.size();
    auto pair = rest.substr(start, end - start);
    auto eq = pair.find('=');
    if (eq != std::string::npos) out[pair.substr(0, eq)] = url::percent_decode(pair.substr(eq + 1));
    start = end + 1;
  }
  return out;
}

void send_all(int fd, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    auto n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

}  // namespace

std::expected<std::unique_ptr<TrackerStandIn>, std::string> TrackerStandIn::start() {
  std::unique_ptr<TrackerStandIn> tracker(new TrackerStandIn());
  tracker->listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (tracker->listener_ < 0) return std::unexpected(std::string("socket: ") + std::strerror(errno));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // The port in `addr` is still zero, so the kernel picks a free one at bind, and getsockname then
  // overwrites `addr` with the choice.
  if (::bind(tracker->listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(tracker->listener_, 64) != 0 ||
      ::getsockname(tracker->listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    return std::unexpected(std::string("listen: ") + std::strerror(errno));
  }
  tracker->port_ = ntohs(addr.sin_port);
  // The raw pointer stays valid because the object lives on the heap and its destructor joins the
  // thread before any member goes.
  tracker->thread_ = std::jthread([raw = tracker.get()](std::stop_token stop) { raw->serve(stop); });
  return tracker;
}

TrackerStandIn::~TrackerStandIn() {
  thread_.request_stop();
  // Joining comes before the close so that `serve` can't poll a closed descriptor. An idle `serve`
  // sees the stop request within its 100 ms poll.
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) ::close(listener_);
}

std::string TrackerStandIn::announce_url() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/announce";
}

std::set<std::uint16_t> TrackerStandIn::peers_of(const std::string& info_hash) const {
  std::lock_guard lock(mutex_);
  auto it = swarms_.find(info_hash);
  return it == swarms_.end() ? std::set<std::uint16_t>{} : it->second;
}

std::uint64_t TrackerStandIn::announces() const {
  std::lock_guard lock(mutex_);
  return announces_;
}

void TrackerStandIn::serve(std::stop_token stop) {
  while (!stop.stop_requested()) {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    answer(client);
    ::close(client);
  }
}

void TrackerStandIn::answer(int client) {
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
    pollfd p{client, POLLIN, 0};
    if (::poll(&p, 1, 2000) <= 0) return;
    auto n = ::recv(client, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    request.append(buffer, static_cast<std::size_t>(n));
  }
  auto line_end = request.find("\r\n");
  auto line = request.substr(0, line_end);
  auto first = line.find(' ');
  auto second = line.find(' ', first + 1);
  std::string target = first == std::string::npos ? "" : line.substr(first + 1, second - first - 1);
  if (!target.starts_with("/announce")) {
    send_all(client, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    return;
  }
  auto query = query_of(target);
  // The reference survives the later `query[...]` lookups, which may insert keys, because a
  // std::map doesn't move its elements.
  const auto& raw_hash = query["info_hash"];
  auto hash = fixtures::to_hex(reinterpret_cast<const unsigned char*>(raw_hash.data()), raw_hash.size());
  auto port = static_cast<std::uint16_t>(std::stoul(query.contains("port") ? query["port"] : "0"));
  std::string peers;
  {
    std::lock_guard lock(mutex_);
    ++announces_;
    auto& swarm = swarms_[hash];
    if (query["event"] == "stopped") {
      swarm.erase(port);
    } else {
      for (auto other : swarm) {
        if (other == port) continue;
        // The explicit length 4 keeps the two zero bytes, which would otherwise end the string.
        // Each peer takes six bytes, address then port in network order: port 6881 (0x1AE1) adds
        // 0x1A, 0xE1.
        peers += std::string("\x7f\x00\x00\x01", 4);
        peers += static_cast<char>(other >> 8);
        peers += static_cast<char>(other & 0xFF);
      }
      swarm.insert(port);
    }
  }
  std::string body = "d8:completei0e10:incompletei0e8:intervali1800e12:min intervali1e5:peers" +
                     std::to_string(peers.size()) + ":" + peers + "e";
  send_all(client, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
                       "\r\nConnection: close\r\n\r\n" + body);
}

}  // namespace nuvex::testing::torrent
