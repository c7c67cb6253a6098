/*
 * Runs one HTTP exchange on a libcurl slot borrowed from the client core, driven by the thread
 * that calls run_until. start checks the request, takes the slot and sets its options; run_until
 * then pumps the multi handle until the caller's condition holds. While it pumps, libcurl calls
 * back into on_header_line, which assembles response heads and picks the final one, and on_body,
 * which hands pieces to the sink or the buffer or pauses the transfer. end_with records the
 * outcome and detaches the easy handle, and finish returns the slot. start has to succeed before
 * run_until is called.
 */
#include "nuvex-engine/http/detail/curl_exchange.hpp"

#include <sys/socket.h>

#include <fmt/format.h>

#include <cerrno>
#include <cstring>

#include "nuvex-engine/core/address_text.hpp"
#include "nuvex-engine/core/source_kind.hpp"
#include "nuvex-engine/http/client_fault_text.hpp"
#include "nuvex-engine/http/detail/text.hpp"
#include "nuvex-base/url/url.hpp"

namespace nuvex::engine::http::detail {
namespace {

using Clock = std::chrono::steady_clock;

// Longest wait inside the exchange loop; bounds how late a stop is noticed if a wake-up is lost.
constexpr int kPollMillis = 50;

// Connections are close-on-exec from the start: a program started meanwhile (a web view's
// process, the video tool, a browser) would otherwise keep a connection open after the download
// let it go, and the server would go on sending into it.
curl_socket_t open_socket(void*, curlsocktype, curl_sockaddr* address) {
  // Setting the flag in the socket call itself leaves no moment, between creating the descriptor
  // and marking it, in which another thread could start a program.
  return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

// libcurl passes one complete header line per call, without a terminating NUL, so the length must
// come from size * count. Returning any other number would make libcurl abort the transfer.
std::size_t header_callback(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<CurlExchange*>(user);
  transfer->on_header_line(std::string_view(data, size * count));
  return size * count;
}

// The result of on_body goes back unchanged: the full size means the piece was consumed,
// CURL_WRITEFUNC_PAUSE makes libcurl keep it and offer it again later.
std::size_t write_callback(char* data, std::size_t size, std::size_t count, void* user) {
  return static_cast<CurlExchange*>(user)->on_body(data, size * count);
}

// Other 3xx answers, such as 304, do not count here, so on_header_line treats them as final.
bool is_followed_redirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

ClientError build_error(std::string cause) {
  return ClientError{ClientErrorKind::Build, "builder error", false, {ErrorCause{std::move(cause), false}}};
}

// An address the request cannot be sent to: the reason and the address, nothing of the builder.
ClientError address_error(std::string_view reason, std::string_view address) {
  return ClientError{ClientErrorKind::Build, core::address_fault(reason, address), false, {}};
}

// "host:port" with the scheme's default port spelled out, as a user reads an endpoint.
std::string endpoint_of(const url::Url& url) {
  const auto port = url.port_or_default();
  return port ? fmt::format("{}:{}", url.hostname(), *port) : url.hostname();
}

// libcurl's detail without its own prefix ("SSL certificate problem: self-signed certificate").
std::string_view without_prefix(std::string_view detail) {
  // At most one prefix is removed, the first that matches.
  for (std::string_view prefix : {"SSL certificate problem: ", "SSL: "}) {
    if (detail.starts_with(prefix)) return detail.substr(prefix.size());
  }
  return detail;
}

std::string_view trim_ows(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

CurlExchange::CurlExchange(std::shared_ptr<ClientCore> c) : core(std::move(c)) {}

CurlExchange::~CurlExchange() {
  // The order matters: the easy handle refers to header_list until finish resets it through
  // give_back, so the list may be freed only afterwards.
  finish();
  if (header_list != nullptr) curl_slist_free_all(header_list);
}

// Everything that can be rejected from the request alone is checked before a slot is taken. Once
// the slot is held, a failure may simply return, because the destructor gives the slot back.
std::optional<ClientError> CurlExchange::start(const HttpRequest& request) {
  if (request.build_error) return request.build_error;
  const auto target = url::Url::parse(request.url);
  if (!target) return address_error(url::reason(target.error()), request.url);
  if (!core::source_kind(core::SourceKindId::Http).serves(target->scheme()) ||
      (core->https_only && target->scheme() != "https")) {
    return address_error("URL scheme is not allowed", request.url);
  }
  if (target->hostname().empty()) return address_error("URL without a host", request.url);
  host = target->hostname();
  endpoint = endpoint_of(*target);
  // If the proxy address does not parse, proxy_endpoint stays empty and error_from names the
  // target's endpoint instead.
  if (core->proxy_mode == ClientCore::ProxyMode::Explicit) {
    if (auto proxy = url::Url::parse(core->proxy_url)) proxy_endpoint = "the proxy " + endpoint_of(*proxy);
  }
  // libcurl gets the URL Standard's serialization, the form every stored address is kept in.
  const std::string href = target->href_without_fragment();
  for (const auto& entry : request.headers.entries()) {
    if (!is_header_name(entry.name)) return build_error("invalid header name " + entry.name);
    // Each entry becomes one text line for libcurl below, so a CR or LF inside a value would break
    // that line in two.
    if (!is_sendable_header_value(entry.value)) return build_error("invalid header value for " + entry.name);
  }
  if (request.method != "GET" && request.method != "POST" && request.method != "HEAD") {
    return build_error("unsupported method " + request.method);
  }

  slot = core->take_slot();
  if (!slot) return ClientError{ClientErrorKind::Other, "cannot create a transfer", false, {}};
  CURL* easy = slot->easy;

  for (const auto& entry : request.headers.entries()) {
    // "Name;" sends a header with an empty value; "Name:" would remove one.
    const std::string line =
        entry.value.empty() ? entry.name + ";" : fmt::format("{}: {}", entry.name, entry.value);
    // curl_slist_append copies the text, so the temporary line may go out of scope. The list
    // itself is not copied by the easy handle and has to live as long as the transfer.
    header_list = curl_slist_append(header_list, line.c_str());
  }
  if (request.body) {
    // Keep libcurl from adding headers the request did not ask for.
    if (!request.headers.contains("content-type")) header_list = curl_slist_append(header_list, "Content-Type:");
    // Left to itself, libcurl may announce a larger body with "Expect: 100-continue" and wait for
    // the server before sending it.
    if (!request.headers.contains("expect")) header_list = curl_slist_append(header_list, "Expect:");
  }

  curl_easy_setopt(easy, CURLOPT_URL, href.c_str());
  // The same list limits the first address and every redirect target, so with https_only a
  // redirect to http ends the transfer with CURLE_UNSUPPORTED_PROTOCOL.
  const char* protocols = core->https_only ? "https" : "http,https";
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, protocols);
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, core->follow_redirects ? 1L : 0L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
  // Without this libcurl may use signals for name resolution time-outs, which does not work in a
  // program with several threads.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &open_socket);
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, core->http_version);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, core->connect_timeout_ms);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, core->total_timeout_ms);
  curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
  curl_easy_setopt(easy, CURLOPT_TCP_KEEPIDLE, 30L);
  curl_easy_setopt(easy, CURLOPT_TCP_NODELAY, 1L);
  // A cached connection that has been idle for more than 90 seconds is not reused but replaced by
  // a new one.
  curl_easy_setopt(easy, CURLOPT_MAXAGE_CONN, 90L);
  curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 65536L);
  // This is the lowest version accepted; newer TLS versions can still be negotiated.
  curl_easy_setopt(easy, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  // The value 2 requires the certificate to match the host name, on top of the chain check made by
  // VERIFYPEER.
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (core->ca_file) {
    curl_easy_setopt(easy, CURLOPT_CAINFO, core->ca_file->c_str());
    curl_easy_setopt(easy, CURLOPT_PROXY_CAINFO, core->ca_file->c_str());
  }
  if (!core->user_agent.empty()) curl_easy_setopt(easy, CURLOPT_USERAGENT, core->user_agent.c_str());
  // System sets nothing on the handle, which leaves libcurl to its own lookup of the proxy
  // environment variables.
  switch (core->proxy_mode) {
    case ClientCore::ProxyMode::Direct:
      curl_easy_setopt(easy, CURLOPT_PROXY, "");
      break;
    case ClientCore::ProxyMode::System:
      break;
    case ClientCore::ProxyMode::Explicit:
      curl_easy_setopt(easy, CURLOPT_PROXY, core->proxy_url.c_str());
      curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
      if (core->proxy_username) {
        curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, core->proxy_username->c_str());
        curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, core->proxy_password.value_or("").c_str());
        curl_easy_setopt(easy, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
      }
      break;
  }
  if (request.login) {
    const ServerLogin& login = *request.login;
    // The flags add up to the set libcurl may choose from. With only basic and after_challenge
    // set, the result is CURLAUTH_BASIC | CURLAUTH_ONLY, and the first request goes out without
    // credentials.
    unsigned long schemes = (login.basic ? CURLAUTH_BASIC : 0UL) | (login.digest ? CURLAUTH_DIGEST : 0UL) |
                            (login.ntlm ? CURLAUTH_NTLM : 0UL);
    // ONLY with a single scheme makes libcurl wait for the server's challenge before answering.
    if (login.after_challenge) schemes |= CURLAUTH_ONLY;
    curl_easy_setopt(easy, CURLOPT_HTTPAUTH, schemes);
    curl_easy_setopt(easy, CURLOPT_USERNAME, login.user.c_str());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, login.password.c_str());
    // NTLM authenticates a connection, which HTTP/2 does not allow.
    if (login.ntlm) curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    // From here on a 401 head is not final at once: on_header_line holds it as pending, since
    // libcurl may answer it with a second request.
    login_set = true;
  }
  // For https through a proxy, the proxy's own answer to CONNECT would otherwise reach
  // on_header_line and be taken for the final head.
  curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, header_list);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, header_callback);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, write_callback);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  // libcurl writes into this member during the transfer; give_back resets the handle, and with it
  // this pointer, before the exchange is destroyed.
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errbuf.data());

  if (request.method == "HEAD") {
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else if (request.body) {
    // The size must be set before COPYPOSTFIELDS, which copies that many bytes. Without it libcurl
    // would measure the body with strlen and cut it at the first NUL byte.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
    curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request.body->c_str());
    // Setting post fields turns the request into a POST; this puts the GET method back while the
    // body is still sent.
    if (request.method == "GET") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "GET");
  } else if (request.method == "POST") {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    // Without an explicit length of zero libcurl would try to read the body through its read
    // callback, which by default reads standard input.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
  }

  if (curl_multi_add_handle(slot->multi, easy) != CURLM_OK) {
    return ClientError{ClientErrorKind::Other, "cannot start a transfer", false, {}};
  }
  // Set only after the handle was accepted, so that end_with never removes one that was not added.
  // No data moves yet; that begins in run_until.
  added = true;
  last_activity = Clock::now();
  return std::nullopt;
}

std::optional<ClientError> CurlExchange::run_until(const std::function<bool()>& ready, std::stop_token stop) {
  // An exchange that is already over reports its stored outcome again, so calling this repeatedly
  // does no harm.
  if (ended || !slot) return failure_;
  CURLM* multi = slot->multi;
  // curl_multi_wakeup may be called from another thread and cuts the poll below short. The
  // callback object is destroyed on return, and its destructor waits for a callback still running,
  // so the multi handle is not touched afterwards.
  std::stop_callback wake(stop, [multi] { curl_multi_wakeup(multi); });
  // Restarting the clock keeps the time the caller spent between two calls from counting towards
  // the read time-out.
  last_activity = Clock::now();
  while (!ready()) {
    if (ended) return failure_;
    if (stop.stop_requested()) {
      end_with(ClientError{ClientErrorKind::Stopped, "the exchange was stopped", false, {}});
      return failure_;
    }
    int running = 0;
    const CURLMcode mc = curl_multi_perform(multi, &running);
    if (mc != CURLM_OK) {
      end_with(ClientError{ClientErrorKind::Other, "error driving the transfer", false,
                           {ErrorCause{curl_multi_strerror(mc), false}}});
      return failure_;
    }
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      // The result is copied out first because end_with removes the easy handle, after which the
      // message may no longer be read.
      const CURLcode rc = msg->data.result;
      end_with(rc == CURLE_OK ? std::nullopt : std::optional<ClientError>(error_from(rc)));
    }
    // The callbacks run inside curl_multi_perform, so the awaited state may have been reached just
    // now; checking here avoids a needless wait in the poll.
    if (ready() || ended) break;
    const auto now = Clock::now();
    // A pretransfer time above zero means the connection is set up and the request is about to go
    // out. Until then the read time-out does not apply and the connect time-out governs.
    if (!request_sent) {
      curl_off_t pretransfer = 0;
      curl_easy_getinfo(slot->easy, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
      if (pretransfer > 0) {
        request_sent = true;
        last_activity = now;
      }
    }
    // Each header line and body piece renews last_activity, so this limits silence, not total
    // duration: with a limit of 30 s, a download that delivers something every 10 s can go on for
    // hours.
    if (request_sent && now - last_activity > core->read_timeout) {
      ClientError error{head_done ? ClientErrorKind::Body : ClientErrorKind::Other,
                        head_done ? "error reading a response body" : "error sending request", false,
                        {ErrorCause{"operation timed out", true}}};
      end_with(std::move(error));
      return failure_;
    }
    curl_multi_poll(multi, nullptr, 0, kPollMillis, nullptr);
  }
  // A failure after the awaited state was reached (a body cut after its first piece) is
  // reported once the caller has taken what arrived before it.
  return ended && !ready() ? failure_ : std::nullopt;
}

// Clearing paused keeps resume_held from touching a handle that has left the multi handle. On
// success a 401 still pending becomes the final answer, as no further head can follow; on failure
// it stays unsettled.
void CurlExchange::end_with(std::optional<ClientError> error) {
  if (added) {
    curl_multi_remove_handle(slot->multi, slot->easy);
    added = false;
  }
  ended = true;
  paused = false;
  if (!error) settle_pending_challenge();
  failure_ = std::move(error);
}

void CurlExchange::settle_pending_challenge() {
  if (!challenge_pending) return;
  challenge_pending = false;
  head_done = true;
}

void CurlExchange::finish() {
  if (!slot) return;
  // An outcome already recorded is kept; only an exchange still open is closed here, without an
  // error. The slot is empty after the move, so a second call returns at once.
  if (!ended) end_with(std::nullopt);
  core->give_back(std::move(slot));
}

ClientError CurlExchange::error_from(CURLcode code) const {
  ClientError error;
  error.kind = head_done ? ClientErrorKind::Body : ClientErrorKind::Connect;
  error.text = head_done ? "error reading a response body" : "error sending request";
  const std::string detail(errbuf.data());
  // The failures a user can act on get a text of their own that names the host or the file.
  const std::string& peer = proxy_endpoint.empty() ? endpoint : proxy_endpoint;
  // Cases that return carry a complete text and no causes. Those that break keep or adjust the
  // general text and get libcurl's description, and its detail if there is one, appended as
  // causes.
  switch (code) {
    case CURLE_TOO_MANY_REDIRECTS:
      error.kind = ClientErrorKind::Redirect;
      break;
    case CURLE_URL_MALFORMAT:
      error.kind = ClientErrorKind::Build;
      break;
    case CURLE_UNSUPPORTED_PROTOCOL:
      error.kind = ClientErrorKind::Build;
      // libcurl uses the same code for a bad scheme in the first address and in a redirect target;
      // redirect_seen tells the two apart.
      if (redirect_seen) error.text = "redirect refused";
      break;
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CRL_BADFILE:
      error.kind = ClientErrorKind::Certificate;
      break;
    case CURLE_ABORTED_BY_CALLBACK:
      error.kind = ClientErrorKind::Stopped;
      break;
    case CURLE_COULDNT_CONNECT: {
      long os_error = 0;
      if (slot) curl_easy_getinfo(slot->easy, CURLINFO_OS_ERRNO, &os_error);
      if (os_error == ECONNREFUSED) {
        error.text = connection_refused_text(peer);
      } else {
        error.text = cannot_connect_text(peer, os_error != 0 ? std::strerror(static_cast<int>(os_error)) : curl_easy_strerror(code));
      }
      return error;
    }
    case CURLE_OUT_OF_MEMORY:
      // libcurl (before 8.6) refuses a response header over CURL_MAX_HTTP_HEADER with this code,
      // whose own text is "Out of memory" and with no detail; before the head is in, its buffers
      // are a few kilobytes, so that refusal is what it means.
      if (!head_done) {
        error.text = header_too_large_text(peer, CURL_MAX_HTTP_HEADER);
        return error;
      }
      break;
#if LIBCURL_VERSION_NUM >= 0x080600
    case CURLE_TOO_LARGE:
      if (!head_done) {
        error.text = header_too_large_text(peer, CURL_MAX_HTTP_HEADER);
        return error;
      }
      break;
#endif
    case CURLE_COULDNT_RESOLVE_HOST:
      error.text = unknown_host_text(host);
      return error;
    case CURLE_COULDNT_RESOLVE_PROXY:
      error.text = "unknown proxy host";
      break;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
      error.kind = ClientErrorKind::Certificate;
      // The certificate text names the target's endpoint even when a proxy carries the exchange,
      // unlike the connection errors above.
      error.text = untrusted_certificate_text(endpoint, detail.empty() ? curl_easy_strerror(code) : without_prefix(detail),
                                              core->trust_hint);
      return error;
    case CURLE_SSL_CACERT_BADFILE:
      error.kind = ClientErrorKind::Certificate;
      error.text = ca_file_text(core->ca_file.value_or("(the system's)"), "it holds no usable certificates");
      return error;
    default:
      break;
  }
  error.causes.push_back(ErrorCause{curl_easy_strerror(code), code == CURLE_OPERATION_TIMEDOUT});
  if (!detail.empty()) error.causes.push_back(ErrorCause{detail, code == CURLE_OPERATION_TIMEDOUT});
  return error;
}

void CurlExchange::on_header_line(std::string_view line) {
  last_activity = Clock::now();
  if (head_done) return;  // trailers
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  // An empty line ends a head. Interim 1xx heads and redirects that libcurl will follow are
  // dropped and the next head is awaited; a redirect without a Location has nothing to follow and
  // is final.
  if (line.empty()) {
    if (block_status >= 100 && block_status < 200) {
      block_headers.clear();
    } else if (core->follow_redirects && is_followed_redirect(block_status) && block_headers.contains("location")) {
      redirect_seen = true;
      block_headers.clear();
    } else {
      // The cast cannot lose anything, since status lines with a code of 1000 or more leave
      // block_status at 0.
      status = static_cast<std::uint16_t>(block_status);
      headers = std::move(block_headers);
      block_headers.clear();
      if (block_status == 401 && login_set) {
        challenge_pending = true;
      } else {
        head_done = true;
      }
    }
    return;
  }
  if (line.starts_with("HTTP/")) {
    if (challenge_pending) {
      // libcurl answered that 401 and this is the head of the next answer.
      for (const auto value : headers.values("www-authenticate")) answered_challenges.emplace_back(value);
      challenge_pending = false;
      headers.clear();
      status = 0;
    }
    block_headers.clear();
    block_status = 0;
    const std::size_t space = line.find(' ');
    if (space != std::string_view::npos) {
      // For "HTTP/1.1 404 Not Found" the space is at index 8, so the three characters from index 9
      // give 404.
      const auto code = parse_decimal(line.substr(space + 1, 3));
      if (code && *code < 1000) block_status = static_cast<long>(*code);
    }
    return;
  }
  if ((line.front() == ' ' || line.front() == '\t') && !block_headers.empty()) {
    // A folded continuation line belongs to the previous field.
    block_headers.extend_last(" " + std::string(trim_ows(line)));
    return;
  }
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos || colon == 0) return;
  block_headers.append(line.substr(0, colon), std::string(trim_ows(line.substr(colon + 1))));
}

void CurlExchange::resume_held() {
  if (!paused || !slot) return;
  // The flag must be cleared before the call: curl_easy_pause can run on_body before it returns,
  // and on_body may pause again. Clearing it afterwards would lose that new pause.
  paused = false;
  curl_easy_pause(slot->easy, CURLPAUSE_CONT);
}

std::size_t CurlExchange::on_body(const char* data, std::size_t size) {
  last_activity = Clock::now();
  settle_pending_challenge();  // a 401 with a body for the caller was the final answer
  // Claiming the full size discards the piece; a smaller number would fail the transfer.
  if (!head_done) return size;  // the body of an intermediate answer
  if (sink != nullptr && buffer.empty()) {
    // The first piece is taken whatever its size, so every sink makes progress. With sink_room at
    // 10000 and a first piece of 16384 bytes, the piece goes in whole and the next one is held.
    if (delivered && sink_taken >= sink_room) {
      paused = true;
      return CURL_WRITEFUNC_PAUSE;
    }
    (*sink)(std::string_view(data, size));
    delivered = true;
    sink_taken += size;
    return size;
  }
  // A piece still waiting in the buffer must be taken first, even if a sink is set, or the body
  // would arrive out of order.
  if (!buffer.empty()) {
    paused = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  buffer.assign(data, size);
  return size;
}

}  // namespace nuvex::engine::http::detail
