#pragma once

#include <curl/curl.h>

#include <array>
#include <expected>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <variant>
#include <vector>

#include "nuvex-engine/ftp/client_failure.hpp"
#include "nuvex-engine/ftp/ftp_reply.hpp"
#include "nuvex-engine/ftp/ftp_target.hpp"
#include "nuvex-engine/segmented/range_source.hpp"

namespace nuvex::engine::ftp::detail {

// The commands of one libcurl transfer were all answered; `last` is the last reply of the transfer.
struct CommandsDone {
  std::optional<FtpReply> last;
};

using CommandsOutcome = std::variant<CommandsDone, FtpClientFailure, segmented::Stopped>;

// One FTP control connection driven by libcurl: an easy handle and the multi handle whose
// connection cache keeps the connection from one transfer to the next. The first transfer
// connects, secures (ftps: AUTH TLS, then PBSZ 0 and PROT P after the login) and logs in; each
// transfer sends its command lines as libcurl quote commands and fetches nothing. Every reply line
// reaches `on_header_line`, so the replies are known with all their lines. Pinned in memory, since
// libcurl's callbacks point at it.
class CurlFtp {
 public:
  // `pinned` is the one address to connect to for a host name (none for an IP literal host).
  static std::expected<std::unique_ptr<CurlFtp>, FtpClientFailure> create(std::shared_ptr<const FtpTarget> target,
                                                                          std::optional<std::string> pinned);
  // Closes every socket without sending anything more (no QUIT, no TLS close notification).
  ~CurlFtp();
  CurlFtp(const CurlFtp&) = delete;
  CurlFtp& operator=(const CurlFtp&) = delete;

  // Sends the lines in order on the control connection (connecting and logging in first on the
  // first call), stopping at the first one answered 400 or above, which closes the connection
  // (without QUIT), unless the line starts with "*": libcurl then goes on. Once the control connection has
  // closed (the server ended it, a failure, a stop) every later call fails: a session never logs
  // in twice.
  CommandsOutcome send_commands(const std::vector<std::string>& lines, std::stop_token stop);

  const FtpTarget& target() const { return *target_; }

 private:
  explicit CurlFtp(std::shared_ptr<const FtpTarget> target);
  FtpClientFailure failure_of(CURLcode code) const;
  void on_header_line(std::string_view line);

  static std::size_t header_callback(char* data, std::size_t size, std::size_t count, void* self);
  static curl_socket_t open_socket(void* self, curlsocktype purpose, curl_sockaddr* address);
  static int close_socket(void* self, curl_socket_t socket);

  std::shared_ptr<const FtpTarget> target_;
  CURL* easy_ = nullptr;
  CURLM* multi_ = nullptr;
  curl_slist* resolve_ = nullptr;
  std::string url_;
  std::array<char, CURL_ERROR_SIZE> errbuf_{};
  void shut_down_sockets();

  std::set<curl_socket_t> sockets_;  // open sockets of this session (control and data)
  std::optional<curl_socket_t> control_;  // the first socket opened
  bool control_closed_ = false;
  bool logged_in_ = false;
  FtpReplyReader reader_;
  std::optional<FtpReply> last_reply_;  // of the current transfer
};

}  // namespace nuvex::engine::ftp::detail
