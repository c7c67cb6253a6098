#include "nuvex-engine/ftp/ftp_session.hpp"

#include <arpa/inet.h>

#include "nuvex-engine/ftp/classify_ftp_error.hpp"
#include "nuvex-engine/ftp/detail/curl_ftp.hpp"
#include "nuvex-engine/ftp/first_address.hpp"

namespace nuvex::engine::ftp {
namespace {

bool is_ip_literal(const std::string& host) {
  unsigned char buffer[sizeof(in6_addr)];
  return ::inet_pton(AF_INET, host.c_str(), buffer) == 1 || ::inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

// A client failure, or the stop, as the outcome of an open.
FtpOpenResult failed(const detail::CommandsOutcome& outcome) {
  if (std::holds_alternative<segmented::Stopped>(outcome)) return segmented::Stopped{};
  return classify_ftp_error(std::get<FtpClientFailure>(outcome));
}

}  // namespace

FtpSession::FtpSession(std::unique_ptr<detail::CurlFtp> curl) : curl_(std::move(curl)) {}
FtpSession::FtpSession(FtpSession&&) noexcept = default;
FtpSession& FtpSession::operator=(FtpSession&&) noexcept = default;
FtpSession::~FtpSession() = default;

const FtpTarget& FtpSession::target() const { return curl_->target(); }

CommandResult FtpSession::command(std::string_view line, std::stop_token stop) {
  if (line.find_first_of(std::string_view("\0\r\n", 3)) != std::string_view::npos) {
    return client_failure::InvalidAddress{"an FTP command is one line"};
  }
  // libcurl closes the connection after a refused quote command unless the command is marked
  // with "*" as allowed to fail; its reply is then the answer.
  auto outcome = curl_->send_commands({"*" + std::string(line)}, std::move(stop));
  if (auto* done = std::get_if<detail::CommandsDone>(&outcome)) {
    if (done->last) return *done->last;
    return client_failure::UnreadableReply{"no reply to " + std::string(line.substr(0, line.find(' ')))};
  }
  if (std::holds_alternative<segmented::Stopped>(outcome)) return segmented::Stopped{};
  return std::get<FtpClientFailure>(outcome);
}

CommandResult FtpSession::retrieve(std::uint64_t start, std::shared_ptr<segmented::SlabPool> slabs,
                                   std::stop_token stop) {
  auto outcome = curl_->start_retrieve(start, std::move(slabs), std::move(stop));
  if (auto* done = std::get_if<detail::CommandsDone>(&outcome)) {
    if (done->last) return *done->last;
    return client_failure::UnreadableReply{"no reply to RETR"};
  }
  if (std::holds_alternative<segmented::Stopped>(outcome)) return segmented::Stopped{};
  return std::get<FtpClientFailure>(outcome);
}

DataOutcome FtpSession::next_data(std::chrono::steady_clock::time_point deadline, std::stop_token stop) {
  return curl_->next_data(deadline, std::move(stop));
}

void FtpSession::abandon_retrieve() { curl_->abandon_retrieve(); }

void FtpSession::quit(std::stop_token stop) && {
  (void)command("QUIT", std::move(stop));
  curl_.reset();
}

FtpOpenResult ftp_open(std::shared_ptr<const FtpTarget> target, std::stop_token stop, const FtpNetwork& network) {
  std::optional<std::string> pinned;
  if (!is_ip_literal(target->host)) {
    auto lookup = first_address(network.resolver, target->host, target->port, target->connect_timeout, stop,
                                *network.clock);
    if (auto* failure = std::get_if<segmented::FetchFailure>(&lookup)) return std::move(*failure);
    if (std::holds_alternative<segmented::Stopped>(lookup)) return segmented::Stopped{};
    pinned = std::get<FirstAddress>(lookup).address;
  }
  auto curl = detail::CurlFtp::create(target, std::move(pinned));
  if (!curl) return classify_ftp_error(curl.error());
  // TYPE I is a command of its own: libcurl sends TYPE only before a transfer of its own.
  auto outcome = (*curl)->send_commands({"TYPE I"}, std::move(stop));
  if (!std::holds_alternative<detail::CommandsDone>(outcome)) return failed(outcome);
  return FtpSession(std::move(*curl));
}

}  // namespace nuvex::engine::ftp
