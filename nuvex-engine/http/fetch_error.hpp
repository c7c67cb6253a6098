#pragma once

#include <cstdint>
#include <optional>

#include "nuvex-engine/http/client/client_error.hpp"
#include "nuvex-engine/records/engine_error.hpp"
#include "nuvex-engine/records/retry_class.hpp"

namespace nuvex::engine::http {

// The failure of one fetch as the retry logic sees it.
using records::RetryClass;

struct FetchError {
  records::EngineError error;
  std::optional<std::uint64_t> retry_after;  // whole seconds the server asked to wait
  RetryClass retry_class = RetryClass::MayMend;

  // Maps a failure of the HTTP client: a time-out anywhere in the chain is `Timeout` MayMend; a
  // request that could not be built (malformed address, bad port, unsupported scheme) `InvalidUrl`
  // Permanent; a redirect failure `Network` "too many redirects: ..." Permanent; a certificate
  // that does not verify or a CA file that cannot be used `Network` Permanent (repeating cannot
  // mend them); a stop `Paused` Permanent; anything else (a refused connection, an unknown host)
  // `Network` Transport. This is the one place where a client failure is judged permanent.
  static FetchError from_client_error(ClientError error);

  bool operator==(const FetchError&) const = default;
};

}  // namespace nuvex::engine::http
