#include "nuvex-engine/ftp/ftp_target.hpp"

#include <string_view>

#include "nuvex-base/text/utf8.hpp"
#include "nuvex-base/url/percent_encoding.hpp"
#include "nuvex-engine/core/source_kind.hpp"

#ifndef VANDU_FTP_ANONYMOUS_PASSWORD
#error "VANDU_FTP_ANONYMOUS_PASSWORD is set by the ftp area's CMakeLists.txt"
#endif

namespace nuvex::engine::ftp {
namespace {

using records::EngineError;

constexpr std::string_view kAnonymousPassword = VANDU_FTP_ANONYMOUS_PASSWORD;
static_assert(kAnonymousPassword.size() == 10 && kAnonymousPassword.back() == '@');

// The bytes that would end or split an FTP command line.
bool has_line_breaking_byte(std::string_view text) {
  return text.find_first_of(std::string_view("\0\r\n", 3)) != std::string_view::npos;
}

std::string_view without_brackets(std::string_view host) {
  while (host.starts_with('[')) host.remove_prefix(1);
  while (host.ends_with(']')) host.remove_suffix(1);
  return host;
}

}  // namespace

std::string_view anonymous_password() { return kAnonymousPassword; }

std::expected<FtpTarget, EngineError> validate_ftp_url(const core::Engine& engine, const url::Url& url,
                                                       const std::optional<records::Credentials>& credentials) {
  const std::string& scheme = url.scheme();
  if (!core::source_kind(core::SourceKindId::Ftp).serves(scheme)) {
    return std::unexpected(EngineError::invalid_url("unsupported scheme " + scheme));
  }
  const std::string hostname = url.hostname();
  if (hostname.empty()) return std::unexpected(EngineError::invalid_url("missing host"));

  FtpTarget target;
  target.secure = core::is_encrypted_scheme(scheme);
  target.path = text::to_valid_utf8(url::percent_decode(url.pathname()));
  if (target.path.empty() || target.path.ends_with('/')) {
    return std::unexpected(EngineError::invalid_url("the FTP URL does not name a file"));
  }
  if (!url.username().empty()) {
    target.user = url::percent_decode(url.username());
    target.password = url::percent_decode(url.password());
  } else if (credentials) {
    target.user = credentials->username;
    target.password = credentials->password;
  } else {
    target.user = std::string(kAnonymousUser);
    target.password = std::string(kAnonymousPassword);
  }
  if (has_line_breaking_byte(target.path) || has_line_breaking_byte(target.user) ||
      has_line_breaking_byte(target.password)) {
    return std::unexpected(EngineError::invalid_url("control characters are not allowed in FTP URLs or credentials"));
  }
  target.host = std::string(without_brackets(hostname));
  target.port = url.port_number().value_or(21);
  if (target.secure) {
    auto tls = engine.client_settings();
    if (!tls) return std::unexpected(tls.error());
    target.tls = std::move(*tls);
  }
  target.connect_timeout = engine.config()->connect_timeout;
  return target;
}

}  // namespace nuvex::engine::ftp
