#include "nuvex-engine/ftp/detail/curl_ftp.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "nuvex-base/curl/global_init.hpp"

namespace nuvex::engine::ftp::detail {
namespace {

// Longest wait inside the transfer loop; bounds how late a stop is noticed if a wake-up is lost.
constexpr int kPollMillis = 50;

bool is_ip_literal(const std::string& host) { return host.find(':') != std::string::npos; }

// The host as a URL writes it.
std::string url_host(const std::string& host) { return is_ip_literal(host) ? "[" + host + "]" : host; }

bool is_tls_code(CURLcode code) {
  switch (code) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
      return true;
    default:
      return false;
  }
}

// The decoded path as a URL's path: every byte but the unreserved ones and "/" percent-encoded.
std::string url_path(std::string_view path) {
  std::string out;
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) != 0 || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      out += c;
    } else {
      out += fmt::format("%{:02X}", byte);
    }
  }
  return out;
}

// libcurl's detail without its own prefix ("SSL: no alternative certificate subject name ...").
std::string without_prefix(std::string detail) {
  for (std::string_view prefix : {"SSL certificate problem: ", "SSL: "}) {
    if (std::string_view(detail).starts_with(prefix)) return detail.substr(prefix.size());
  }
  return detail;
}

}  // namespace

CurlFtp::CurlFtp(std::shared_ptr<const FtpTarget> target) : target_(std::move(target)) {}

std::expected<std::unique_ptr<CurlFtp>, FtpClientFailure> CurlFtp::create(std::shared_ptr<const FtpTarget> target,
                                                                          std::optional<std::string> pinned) {
  nuvex::curl::initialise_global();
  std::unique_ptr<CurlFtp> self(new CurlFtp(std::move(target)));
  self->easy_ = curl_easy_init();
  self->multi_ = curl_multi_init();
  if (self->easy_ == nullptr || self->multi_ == nullptr) {
    return std::unexpected(client_failure::InvalidAddress{"cannot create an FTP transfer"});
  }
  const FtpTarget& t = *self->target_;
  CURL* easy = self->easy_;
  curl_multi_setopt(self->multi_, CURLMOPT_MAXCONNECTS, 1L);

  // The login's own folder is never changed (no CWD): file commands name absolute paths.
  self->url_ = fmt::format("ftp://{}:{}/", url_host(t.host), t.port);
  if (pinned) {
    self->resolve_ = curl_slist_append(nullptr, fmt::format("{}:{}:{}", t.host, t.port, *pinned).c_str());
    curl_easy_setopt(easy, CURLOPT_RESOLVE, self->resolve_);
  }
  // Without CWD libcurl sends the URL's path after its first "/" as the file argument: the
  // second "/" makes it the absolute path.
  self->file_url_ = self->url_ + url_path(t.path);
  curl_easy_setopt(easy, CURLOPT_URL, self->url_.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "ftp");
  curl_easy_setopt(easy, CURLOPT_PROXY, "");
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_USERNAME, t.user.c_str());
  curl_easy_setopt(easy, CURLOPT_PASSWORD, t.password.c_str());
  curl_easy_setopt(easy, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
  // Passive mode only, data to the control connection's peer whatever address PASV names.
  curl_easy_setopt(easy, CURLOPT_FTP_USE_EPSV, 0L);
  curl_easy_setopt(easy, CURLOPT_FTP_SKIP_PASV_IP, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(t.connect_timeout).count()));
  curl_easy_setopt(easy, CURLOPT_TCP_NODELAY, 1L);
  curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
  curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &CurlFtp::header_callback);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, self.get());
  curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &CurlFtp::open_socket);
  curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, self.get());
  curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &CurlFtp::close_socket);
  curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, self.get());
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, self->errbuf_.data());
  if (t.tls) {
    // Explicit TLS after the greeting on the same connection (libcurl's ftps:// would be implicit
    // TLS from the first byte), for the control and every data connection; no plain fall-back.
    curl_easy_setopt(easy, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(easy, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
    curl_easy_setopt(easy, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // The data connections resume the control connection's TLS session.
    curl_easy_setopt(easy, CURLOPT_SSL_SESSIONID_CACHE, 1L);
    if (t.tls->ca_file) curl_easy_setopt(easy, CURLOPT_CAINFO, t.tls->ca_file->c_str());
  }
  return self;
}

void CurlFtp::shut_down_sockets() {
  // libcurl would send QUIT (and a TLS close notification) on a connection it closes in good
  // order; a shut-down socket lets nothing more out.
  for (const curl_socket_t socket : sockets_) ::shutdown(socket, SHUT_RDWR);
}

CurlFtp::~CurlFtp() {
  abandon_retrieve();
  shut_down_sockets();
  if (easy_ != nullptr) curl_easy_cleanup(easy_);
  if (multi_ != nullptr) curl_multi_cleanup(multi_);
  if (resolve_ != nullptr) curl_slist_free_all(resolve_);
}

CommandsOutcome CurlFtp::send_commands(const std::vector<std::string>& lines, std::stop_token stop) {
  if (control_closed_) return client_failure::Connection{"the control connection is closed"};
  if (retrieval_) return client_failure::UnreadableReply{"a retrieval is under way on this connection"};
  curl_slist* quote = nullptr;
  for (const auto& line : lines) quote = curl_slist_append(quote, line.c_str());
  curl_easy_setopt(easy_, CURLOPT_QUOTE, quote);
  errbuf_[0] = '\0';
  last_reply_.reset();
  reader_ = FtpReplyReader{};

  std::optional<CommandsOutcome> outcome;
  if (curl_multi_add_handle(multi_, easy_) != CURLM_OK) {
    outcome = client_failure::InvalidAddress{"cannot start an FTP transfer"};
  } else {
    std::stop_callback wake(stop, [multi = multi_] { curl_multi_wakeup(multi); });
    while (!outcome) {
      if (stop.stop_requested()) {
        outcome = segmented::Stopped{};
        break;
      }
      int running = 0;
      const CURLMcode mc = curl_multi_perform(multi_, &running);
      if (mc != CURLM_OK) {
        outcome = client_failure::UnreadableReply{std::string("error driving the transfer: ") + curl_multi_strerror(mc)};
        break;
      }
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        const CURLcode rc = msg->data.result;
        if (rc == CURLE_OK) {
          logged_in_ = true;
          outcome = CommandsDone{last_reply_};
        } else {
          outcome = failure_of(rc);
        }
      }
      if (!outcome) curl_multi_poll(multi_, nullptr, 0, kPollMillis, nullptr);
    }
    // Removing an unfinished transfer closes its connection; nothing more may go out on it.
    if (std::holds_alternative<segmented::Stopped>(*outcome)) shut_down_sockets();
    curl_multi_remove_handle(multi_, easy_);
  }
  curl_easy_setopt(easy_, CURLOPT_QUOTE, nullptr);
  curl_slist_free_all(quote);
  return std::move(*outcome);
}

FtpClientFailure CurlFtp::failure_of(CURLcode code) const {
  const std::string detail(errbuf_.data());
  const std::string described = detail.empty() ? std::string(curl_easy_strerror(code)) : detail;
  // libcurl ends a transfer on 421 at any point with a time-out of its own.
  if (last_reply_ && last_reply_->code == 421) return client_failure::UnexpectedReply{*last_reply_};
  // The server closed the session's connection while it was idle; libcurl was kept from logging
  // in anew on another one.
  if (logged_in_ && control_closed_) return client_failure::Connection{"the server closed the control connection"};
  if (is_tls_code(code)) return client_failure::Tls{without_prefix(described)};
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return client_failure::Connection{"deadline has elapsed"};
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING: {
      long os_error = 0;
      curl_easy_getinfo(easy_, CURLINFO_OS_ERRNO, &os_error);
      if (os_error != 0) return client_failure::Connection{std::strerror(static_cast<int>(os_error))};
      if (code == CURLE_GOT_NOTHING || code == CURLE_RECV_ERROR) {
        return client_failure::Connection{"the server closed the connection"};
      }
      return client_failure::Connection{described};
    }
    case CURLE_URL_MALFORMAT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return client_failure::InvalidAddress{described};
    default:
      break;
  }
  // The other failures are libcurl's judgement of a reply: the last one seen tells it.
  if (last_reply_) return client_failure::UnexpectedReply{*last_reply_};
  return client_failure::UnreadableReply{described};
}

void CurlFtp::on_header_line(std::string_view line) {
  auto reply = reader_.take_line(line);
  if (!reply) return;
  if (retrieval_) {
    if (retrieval_->started) {
      retrieval_->final_reply = *reply;
    } else if (reply->code == 125 || reply->code == 150) {
      retrieval_->started = true;
    }
  }
  last_reply_ = std::move(reply);
}

std::size_t CurlFtp::header_callback(char* data, std::size_t size, std::size_t count, void* self) {
  static_cast<CurlFtp*>(self)->on_header_line(std::string_view(data, size * count));
  return size * count;
}

curl_socket_t CurlFtp::open_socket(void* self, curlsocktype, curl_sockaddr* address) {
  auto* ftp = static_cast<CurlFtp*>(self);
  // Data connections are opened while the control connection lives; a socket after its end
  // would be libcurl connecting and logging in again.
  if (ftp->control_closed_) return CURL_SOCKET_BAD;
  const curl_socket_t socket = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
  if (socket == CURL_SOCKET_BAD) return socket;
  ftp->sockets_.insert(socket);
  if (!ftp->control_) ftp->control_ = socket;
  return socket;
}

int CurlFtp::close_socket(void* self, curl_socket_t socket) {
  auto* ftp = static_cast<CurlFtp*>(self);
  ftp->sockets_.erase(socket);
  if (ftp->control_ == socket) ftp->control_closed_ = true;
  return ::close(socket);
}

}  // namespace nuvex::engine::ftp::detail
