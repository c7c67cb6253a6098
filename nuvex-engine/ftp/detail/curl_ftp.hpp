#pragma once

#include <curl/curl.h>

#include <array>
#include <chrono>
#include <deque>
#include <expected>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <variant>
#include <vector>

#include "nuvex-engine/ftp/client_failure.hpp"
#include "nuvex-engine/ftp/ftp_data.hpp"
#include "nuvex-engine/ftp/ftp_reply.hpp"
#include "nuvex-engine/ftp/ftp_target.hpp"
#include "nuvex-engine/segmented/range_source.hpp"
#include "nuvex-engine/segmented/slab_pool.hpp"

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

  // Starts RETR of the target's file over a new passive data connection, after REST `start` when
  // start is above 0 (the end of the range is never sent). Returns once RETR was answered 125 or
  // 150; a refused REST or RETR ends the session. `slabs` gives each read its fresh buffer.
  CommandsOutcome start_retrieve(std::uint64_t start, std::shared_ptr<segmented::SlabPool> slabs,
                                 std::stop_token stop);
  // The next read of the started retrieval: one block of at most one slab, the confirmed end, a
  // failure (which ends the session), or the deadline or the stop first (the retrieval stays).
  DataOutcome next_data(std::chrono::steady_clock::time_point deadline, std::stop_token stop);
  // Ends an unfinished retrieval at once: its connections are shut without ABOR or QUIT, and the
  // session carries nothing more.
  void abandon_retrieve();
  bool retrieving() const { return retrieval_.has_value(); }

  const FtpTarget& target() const { return *target_; }

 private:
  // The state of the retrieval under way.
  struct Retrieval {
    std::shared_ptr<segmented::SlabPool> slabs;
    std::deque<segmented::Block> ready;      // full slabs not yet handed out
    std::shared_ptr<segmented::Slab> slab;  // the slab being filled
    std::size_t handed = 0;                 // its bytes already handed out (a block before)
    std::size_t used = 0;
    bool paused = false;  // libcurl holds a piece until a full slab is taken
    bool has_data() const { return !ready.empty() || used > handed; }
    bool started = false;                     // RETR answered 125 or 150
    std::optional<FtpReply> final_reply;      // a reply after the preliminary one
    std::optional<CURLcode> done;             // libcurl ended the transfer
    curl_slist* prequote = nullptr;
  };
  // One round of the multi loop: perform, collect the end, wait up to `wait_ms` for activity.
  std::optional<FtpClientFailure> drive_once(int wait_ms);
  void finish_retrieve();
  segmented::Block take_block();
  DataOutcome retrieval_end();
  std::size_t on_data(const char* data, std::size_t size);
  static std::size_t write_callback(char* data, std::size_t size, std::size_t count, void* self);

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
  std::string file_url_;                 // names the target's file (absolute path, no CWD)
  std::optional<Retrieval> retrieval_;
};

}  // namespace nuvex::engine::ftp::detail
