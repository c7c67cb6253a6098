/*
 * Maps each way the FTP client can fail to an engine error paired with a retry class. Classify has
 * one overload per alternative of the failure variant, so std::visit stops compiling when an
 * alternative is added without one. Unexpected server replies go on to from_reply, where the code,
 * and for 530 also the wording, decides.
 */
#include "nuvex-engine/ftp/classify_ftp_error.hpp"

#include <fmt/format.h>

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-base/text/white_space.hpp"

namespace nuvex::engine::ftp {
namespace {

using records::EngineError;
using records::RetryClass;
using segmented::FetchFailure;

FetchFailure failure(EngineError error, RetryClass retry_class) {
  return FetchFailure{std::move(error), std::nullopt, retry_class, false};
}

// Whether the reply speaks of a limit on connections or users.
bool speaks_of_a_limit(std::string_view text) {
  const std::string lower = text::ascii_lower(text);
  return lower.find("too many") != std::string::npos || lower.find("maximum") != std::string::npos ||
         lower.find("limit") != std::string::npos;
}

FetchFailure from_reply(const FtpReply& reply) {
  // A server may send bytes that are not UTF-8, so they are replaced before the text enters an
  // error message.
  const std::string decoded = text::to_valid_utf8(reply.text);
  const std::string text = fmt::format("{} {}", reply.code, text::trim(decoded));
  const int code = reply.code;
  if (code == 331 || code == 332) return failure(EngineError::auth_required(), RetryClass::Permanent);
  // This test has to come before the 4xx range below, which would class 421 as MayMend.
  if (code == 421) return failure(EngineError::network("FTP: " + text), RetryClass::Throttled);
  // Servers use 530 for a refused login and for a full house alike: "530 Too many users" is
  // Throttled, while "530 Login incorrect" asks for credentials.
  if (code == 530) {
    if (speaks_of_a_limit(text)) return failure(EngineError::network("FTP: " + text), RetryClass::Throttled);
    return failure(EngineError::auth_required(), RetryClass::Permanent);
  }
  if (code >= 400 && code <= 499) return failure(EngineError::network("FTP: " + text), RetryClass::MayMend);
  // Takes 5xx codes other than 530, such as 550, and also codes below 400 that came at the wrong
  // moment, such as 226.
  return failure(EngineError::ftp(text), RetryClass::Permanent);
}

struct Classify {
  FetchFailure operator()(const client_failure::Connection& f) const {
    return failure(EngineError::network("FTP connection: " + f.text), RetryClass::Transport);
  }
  FetchFailure operator()(const client_failure::Tls& f) const {
    return failure(EngineError::ftp("TLS: " + f.text), RetryClass::Permanent);
  }
  FetchFailure operator()(const client_failure::UnexpectedReply& f) const { return from_reply(f.reply); }
  FetchFailure operator()(const client_failure::UnreadableReply& f) const {
    return failure(EngineError::network("FTP: " + f.text), RetryClass::MayMend);
  }
  FetchFailure operator()(const client_failure::InvalidAddress& f) const {
    return failure(EngineError::network("FTP: " + f.text), RetryClass::MayMend);
  }
};

}  // namespace

segmented::FetchFailure classify_ftp_error(const FtpClientFailure& failure) { return std::visit(Classify{}, failure); }

}  // namespace nuvex::engine::ftp
