#include "nuvex-native-host/host/http_agent.hpp"

#include <curl/curl.h>

#include <array>
#include <mutex>
#include <vector>

#include <fmt/format.h>

#include "nuvex-base/curl/global_init.hpp"

namespace nuvex::native_host::host {

// The share's connection cache alone does not keep a connection once the easy handle that used
// it is cleaned up: idle handles are kept (as many as idle connections) and reset for the next
// request, so a request after another reuses the open connection.
struct HttpAgent::Shared {
  CURLSH* share = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
  std::mutex idle_mutex;  // "idle handle lock"
  std::vector<CURL*> idle;
};

namespace {

// libcurl names the kind of shared data, which picks the mutex, so different kinds do not block
// one another. The access mode is ignored: readers exclude each other too, and the unlock callback
// needs no record of the mode.
void lock_share(CURL*, curl_lock_data data, curl_lock_access, void* user) {
  static_cast<HttpAgent::Shared*>(user)->locks[data].lock();
}
void unlock_share(CURL*, curl_lock_data data, void* user) {
  static_cast<HttpAgent::Shared*>(user)->locks[data].unlock();
}

struct Sink {
  std::string* body;
  std::size_t limit;
  bool too_large = false;
};

// The limit is tested before appending, so the body does not outgrow it: with a limit of 10 and 8
// bytes held, a chunk of 2 is taken and a chunk of 3 is dropped whole.
std::size_t write_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  std::size_t n = size * count;
  if (sink->body->size() + n > sink->limit) {
    sink->too_large = true;
    return 0;  // ends the transfer with CURLE_WRITE_ERROR
  }
  sink->body->append(data, n);
  return n;
}

// The state of one request's connection check: whether a socket was made for it, and the verdict.
struct PeerCheck {
  const std::function<bool(std::uint16_t)>* check;
  bool new_socket = false;
  bool refused = false;
};

int note_new_socket(void* user, curl_socket_t, curlsocktype) {
  static_cast<PeerCheck*>(user)->new_socket = true;
  return CURL_SOCKOPT_OK;
}

// Runs once the connection is up and before the request goes out. The socket callback comes
// earlier, during connecting, so an unset flag here means that libcurl picked a connection already
// open.
int check_peer(void* user, char*, char*, int, int local_port) {
  auto* peer = static_cast<PeerCheck*>(user);
  if (!peer->new_socket) return CURL_PREREQFUNC_OK;  // a kept connection, checked when it was made
  peer->new_socket = false;
  if ((*peer->check)(static_cast<std::uint16_t>(local_port))) return CURL_PREREQFUNC_OK;
  // The abort alone reaches `send` as a general callback error; this flag tells it the cause.
  peer->refused = true;
  return CURL_PREREQFUNC_ABORT;
}

// An easy handle taken from the idle ones (or a new one) and given back after its request.
struct Easy {
  explicit Easy(HttpAgent::Shared& shared) : shared(shared) {
    {
      std::lock_guard lock(shared.idle_mutex);
      if (!shared.idle.empty()) {
        handle = shared.idle.back();
        shared.idle.pop_back();
      }
    }
    if (handle != nullptr) {
      curl_easy_reset(handle);  // options go, the handle's open connections stay
    } else {
      handle = curl_easy_init();
    }
  }
  ~Easy() {
    curl_slist_free_all(headers);
    if (handle == nullptr) return;
    // The list was just freed, and an idle handle must not keep pointing at it.
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, nullptr);
    {
      std::lock_guard lock(shared.idle_mutex);
      // With six requests ending together and none idle, four handles are kept and the other two
      // are cleaned up below, outside the lock.
      if (shared.idle.size() < static_cast<std::size_t>(HttpAgent::kIdleConnections)) {
        shared.idle.push_back(handle);
        return;
      }
    }
    curl_easy_cleanup(handle);
  }
  Easy(const Easy&) = delete;
  Easy& operator=(const Easy&) = delete;

  HttpAgent::Shared& shared;
  CURL* handle = nullptr;
  curl_slist* headers = nullptr;
};

}  // namespace

HttpAgent::HttpAgent() : shared_(std::make_unique<Shared>()) {
  nuvex::curl::initialise_global();
  shared_->share = curl_share_init();
  curl_share_setopt(shared_->share, CURLSHOPT_LOCKFUNC, lock_share);
  curl_share_setopt(shared_->share, CURLSHOPT_UNLOCKFUNC, unlock_share);
  curl_share_setopt(shared_->share, CURLSHOPT_USERDATA, shared_.get());
  curl_share_setopt(shared_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
}

HttpAgent::~HttpAgent() {
  // Handles go first: they stay attached to the share, and libcurl refuses to clean up a share
  // still in use.
  for (CURL* handle : shared_->idle) curl_easy_cleanup(handle);
  curl_share_cleanup(shared_->share);
}

std::expected<HttpAnswer, HttpFailure> HttpAgent::send(const HttpRequest& request) const {
  Easy easy(*shared_);
  if (!easy.handle) return std::unexpected(HttpFailure{CURLE_FAILED_INIT, 0, false, false, false, false, "curl_easy_init failed"});
  CURL* h = easy.handle;
  HttpAnswer answer;
  Sink sink{&answer.body, request.body_limit};
  std::array<char, CURL_ERROR_SIZE> error{};
  auto url = fmt::format("http://127.0.0.1:{}{}", request.port, request.path);

  curl_easy_setopt(h, CURLOPT_SHARE, shared_->share);
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROXY, "");
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http");
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(kConnectTimeout.count()));
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
  curl_easy_setopt(h, CURLOPT_MAXCONNECTS, kIdleConnections);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error.data());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, write_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
  PeerCheck peer{&request.peer_check};
  if (request.peer_check) {
    curl_easy_setopt(h, CURLOPT_SOCKOPTFUNCTION, note_new_socket);
    curl_easy_setopt(h, CURLOPT_SOCKOPTDATA, &peer);
    curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, check_peer);
    curl_easy_setopt(h, CURLOPT_PREREQDATA, &peer);
  }
  for (const auto& [name, value] : request.headers) {
    easy.headers = curl_slist_append(easy.headers, fmt::format("{}: {}", name, value).c_str());
  }
  if (request.post) {
    // A bare `Expect:` removes the header libcurl may add to a larger POST, which would hold the
    // body back for an interim 100 answer.
    easy.headers = curl_slist_append(easy.headers, "Expect:");
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    // libcurl keeps this pointer without copying, so the viewed bytes must last until the transfer
    // ends; the explicit size is needed because a string_view need not have a terminator.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  }
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, easy.headers);

  CURLcode code = curl_easy_perform(h);
  if (code != CURLE_OK) {
    long os_errno = 0;
    curl_easy_getinfo(h, CURLINFO_OS_ERRNO, &os_errno);
    curl_off_t connect_time = 0;
    // A time above 0 is taken as proof that the connection was made, which lets
    // `classify_send_error` tell a connect time-out from a later one.
    curl_easy_getinfo(h, CURLINFO_CONNECT_TIME_T, &connect_time);
    std::string description = error[0] != '\0' ? std::string(error.data()) : curl_easy_strerror(code);
    if (sink.too_large) description = fmt::format("answer exceeds {} bytes", request.body_limit);
    if (peer.refused) description = "the connection's peer was refused";
    return std::unexpected(HttpFailure{static_cast<int>(code), static_cast<int>(os_errno), connect_time > 0,
                                       code == CURLE_OPERATION_TIMEDOUT, sink.too_large, peer.refused,
                                       std::move(description)});
  }
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &answer.status);
  return answer;
}

}  // namespace nuvex::native_host::host
