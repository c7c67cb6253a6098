#pragma once

#include <string>
#include <variant>

#include "nuvex-engine/ftp/ftp_reply.hpp"

namespace nuvex::engine::ftp {

// How the FTP client failed, in the kinds the engine tells apart.
namespace client_failure {
// The control connection could not be made or broke: the system's text ("Connection refused"),
// or "deadline has elapsed" for a connect that outlasted its time-out.
struct Connection {
  std::string text;
  bool operator==(const Connection&) const = default;
};
// A TLS handshake or certificate check failed: the TLS library's text.
struct Tls {
  std::string text;
  bool operator==(const Tls&) const = default;
};
// The server answered with a code the exchange did not expect.
struct UnexpectedReply {
  FtpReply reply;
  bool operator==(const UnexpectedReply&) const = default;
};
// The server's answer could not be read as an FTP reply: the client's description.
struct UnreadableReply {
  std::string text;
  bool operator==(const UnreadableReply&) const = default;
};
// The address could not be used: the client's description.
struct InvalidAddress {
  std::string text;
  bool operator==(const InvalidAddress&) const = default;
};
}  // namespace client_failure

using FtpClientFailure = std::variant<client_failure::Connection, client_failure::Tls, client_failure::UnexpectedReply,
                                      client_failure::UnreadableReply, client_failure::InvalidAddress>;

}  // namespace nuvex::engine::ftp
