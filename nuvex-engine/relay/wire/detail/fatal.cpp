/*
 * Logs a cryptographic failure with the name of its step, then throws, so callers need no error
 * path after the call.
 */
#include "nuvex-engine/relay/wire/detail/fatal.hpp"

#include <stdexcept>
#include <string>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-engine/relay/detail/log_target.hpp"

namespace nuvex::engine::relay::wire::detail {

void fatal(std::string_view what) {
  log::error(relay::detail::kRelayLogTarget, "relay cryptography failed", {{"step", what}});
  throw std::logic_error(std::string(what));
}

}  // namespace nuvex::engine::relay::wire::detail
