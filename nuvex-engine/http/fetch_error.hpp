#pragma once

#include <cstdint>
#include <optional>

#include "nuvex-engine/http/client/client_error.hpp"
#include "nuvex-engine/records/engine_error.hpp"

namespace nuvex::engine::http {

// The failure of one fetch as the retry logic sees it.
struct FetchError {
  // Retry classes.
  static constexpr std::uint8_t kMayMend = 0;     // a later attempt may mend it (time-outs, cut answers)
  static constexpr std::uint8_t kThrottled = 1;   // the server refuses or throttles for now
  static constexpr std::uint8_t kTransport = 2;   // another transport failure
  static constexpr std::uint8_t kPermanent = 3;   // repeating cannot help; never retried

  records::EngineError error;
  std::optional<std::uint64_t> retry_after;  // whole seconds the server asked to wait
  std::uint8_t retry_class = kMayMend;

  // Maps a failure of the HTTP client: a time-out anywhere in the chain is `Timeout` class 0; a
  // request that could not be built `InvalidUrl` class 3; a redirect failure `Network` "too many
  // redirects: ..." class 3; a certificate that did not verify and a CA file that cannot be read
  // `Network` class 3 (repeating cannot mend them); a stop `Paused` class 3; anything else
  // (a refused connection, an unknown host) `Network` class 2.
  // This is the one place where a client failure is judged permanent.
  static FetchError from_client_error(ClientError error);

  bool operator==(const FetchError&) const = default;
};

}  // namespace nuvex::engine::http
