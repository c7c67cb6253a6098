#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string_view>
#include <variant>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-engine/ftp/client_failure.hpp"
#include "nuvex-engine/ftp/ftp_data.hpp"
#include "nuvex-engine/ftp/ftp_reply.hpp"
#include "nuvex-engine/ftp/ftp_target.hpp"
#include "nuvex-engine/ftp/host_resolver.hpp"
#include "nuvex-engine/segmented/range_source.hpp"
#include "nuvex-engine/segmented/slab_pool.hpp"

namespace nuvex::engine::ftp {

namespace detail {
class CurlFtp;
}  // namespace detail

using CommandResult = std::variant<FtpReply, FtpClientFailure, segmented::Stopped>;

// One logged-in FTP control connection: passive data connections, binary transfers, and for
// `ftps` TLS on the control connection (protection level private for data). Owned by one caller
// at a time. Dropping it closes the connection without QUIT.
class FtpSession {
 public:
  explicit FtpSession(std::unique_ptr<detail::CurlFtp> curl);
  FtpSession(FtpSession&&) noexcept;
  FtpSession& operator=(FtpSession&&) noexcept;
  ~FtpSession();

  const FtpTarget& target() const;

  // Sends one command line (no line end) and returns the server's reply to it, whatever its code;
  // or how the client failed, or the stop.
  CommandResult command(std::string_view line, std::stop_token stop);

  // Starts RETR of the target's file at `start` (REST first when above 0; the end is not sent)
  // and returns RETR's preliminary reply (125 or 150), or how it failed (a refused REST or RETR
  // ends the session). Each later read takes a fresh buffer from `slabs`.
  CommandResult retrieve(std::uint64_t start, std::shared_ptr<segmented::SlabPool> slabs, std::stop_token stop);
  // The next read of the started retrieval; once it gave `DataEnd` the session is free again.
  DataOutcome next_data(std::chrono::steady_clock::time_point deadline, std::stop_token stop);
  // Drops an unfinished retrieval: its data connection and the control connection close at once
  // (no ABOR, no QUIT) and the session carries nothing more.
  void abandon_retrieve();

  // Ends the session politely: QUIT, then the connection is closed.
  void quit(std::stop_token stop) &&;

 private:
  std::unique_ptr<detail::CurlFtp> curl_;
};

// Where `ftp_open` resolves and on which clock it bounds the look-up.
struct FtpNetwork {
  std::shared_ptr<const HostResolver> resolver = system_resolver();
  const concurrency::Clock* clock = &concurrency::steady_clock();
};

using FtpOpenResult = std::variant<FtpSession, segmented::FetchFailure, segmented::Stopped>;

// Opens one control connection and leaves it ready for file commands, in one attempt:
//   1. resolve the host within the connect time-out and take the first address (an IP literal is
//      its own address); only that address is ever tried;
//   2. connect within a fresh connect time-out (libcurl bounds the greeting, TLS and login by it
//      too) and read the 220 greeting;
//   3. for `ftps` AUTH TLS (234) and the handshake, verified by the target's TLS policy with the
//      target's host as the server name; refused, it ends the open (no plain fall-back);
//   4. USER, PASS after 331 (none after 230); then, for `ftps`, PBSZ 0 and PROT P; then PWD;
//   5. TYPE I (200).
// A failure is `classify_ftp_error` of the client's failure, and closes what was opened without
// QUIT; a stop ends the open at once, closing the connection.
FtpOpenResult ftp_open(std::shared_ptr<const FtpTarget> target, std::stop_token stop,
                       const FtpNetwork& network = FtpNetwork{});

}  // namespace nuvex::engine::ftp
