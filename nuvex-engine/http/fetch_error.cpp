/*
 * Sorts a failed exchange of the HTTP client into an engine error and a retry class, leaving the
 * wait empty since no server answer is at hand.
 */
#include "nuvex-engine/http/fetch_error.hpp"

namespace nuvex::engine::http {

using records::EngineError;

FetchError FetchError::from_client_error(ClientError error) {
  // Tested before the kind, so a connect or body failure that timed out becomes MayMend and not
  // Transport.
  if (error.is_timeout()) return FetchError{EngineError::timeout(), std::nullopt, RetryClass::MayMend};
  switch (error.kind) {
    case ClientErrorKind::Build:
      return FetchError{EngineError::invalid_url(error_chain_text(error)), std::nullopt, RetryClass::Permanent};
    case ClientErrorKind::Redirect:
      return FetchError{EngineError::network("too many redirects: " + error_chain_text(error)), std::nullopt,
                        RetryClass::Permanent};
    case ClientErrorKind::Certificate:
      return FetchError{EngineError::network(error_chain_text(error)), std::nullopt, RetryClass::Permanent};
    case ClientErrorKind::Stopped:
      return FetchError{EngineError::paused(), std::nullopt, RetryClass::Permanent};
    case ClientErrorKind::Connect:
    case ClientErrorKind::Body:
    case ClientErrorKind::Other:
      // These kinds share the return below the switch, as would a kind added without its own case.
      break;
  }
  return FetchError{EngineError::network(error_chain_text(error)), std::nullopt, RetryClass::Transport};
}

}  // namespace nuvex::engine::http
