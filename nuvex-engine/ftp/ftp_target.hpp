#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "nuvex-base/url/url.hpp"
#include "nuvex-engine/core/engine.hpp"
#include "nuvex-engine/http/client/tls_config.hpp"
#include "nuvex-engine/records/download_request.hpp"
#include "nuvex-engine/records/engine_error.hpp"

namespace nuvex::engine::ftp {

// A checked `ftp` or `ftps` address with the login to use: what connections are opened from.
// Shared read-only by the connections of one download.
struct FtpTarget {
  std::string host;      // without IPv6 brackets; resolved, named in failures, the TLS server name
  std::string path;      // percent-decoded, starting with "/", naming a file
  std::string user;      // sent with USER
  std::string password;  // sent with PASS; never logged
  std::uint16_t port = 21;
  bool secure = false;  // `ftps`: explicit TLS on the control and the data connections
  std::chrono::nanoseconds connect_timeout = std::chrono::seconds(15);
  // Present exactly for `ftps`: the engine's TLS policy for every handshake of this target.
  std::shared_ptr<const http::TlsClientConfig> tls;
};

// The user of anonymous logins.
inline constexpr std::string_view kAnonymousUser = "anonymous";

// The password of anonymous logins: a build setting (VANDU_FTP_ANONYMOUS_PASSWORD) of ten ASCII
// characters ending in "@".
std::string_view anonymous_password();

// Turns a parsed `ftp`/`ftps` URL and the download's credentials into a target, without touching
// the network. The login is the URL's user (percent-decoded, with the URL's password or none),
// else the credentials as stored, else the anonymous login. Every refusal is InvalidUrl:
// "unsupported scheme <scheme>", "missing host", "the FTP URL does not name a file",
// "control characters are not allowed in FTP URLs or credentials" (NUL, CR or LF in the path,
// user or password); for `ftps` a failed TLS set-up comes back as the engine gave it.
std::expected<FtpTarget, records::EngineError> validate_ftp_url(const core::Engine& engine, const url::Url& url,
                                                                const std::optional<records::Credentials>& credentials);

}  // namespace nuvex::engine::ftp
