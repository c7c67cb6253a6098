/*
 * Draws the endpoint's secret from the kernel's random source and encodes it as hexadecimal text,
 * ending the process if no randomness is available.
 */
#include "nuvex-core/endpoint/ipc_token.hpp"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-engine/storage/checksum.hpp"

namespace nuvex::core::endpoint {

bool system_random(std::span<std::byte> out) {
  std::size_t filled = 0;
  while (filled < out.size()) {
    // getrandom may deliver fewer bytes than asked: after 20 of 32, the next call requests the
    // remaining 12 at offset 20.
    const ssize_t n = ::getrandom(out.data() + filled, out.size() - filled, 0);
    if (n > 0) {
      filled += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      return false;
    }
  }
  return true;
}

std::string draw_token(RandomFill fill) {
  std::array<std::byte, kTokenBytes> bytes{};
  if (!fill(bytes)) {
    log::error("nuvex_core::ipc", "OS random source");
    // abort runs no destructors or exit handlers, so the log is flushed first.
    log::flush();
    std::fputs("OS random source\n", stderr);
    std::abort();
  }
  return engine::storage::hex_lower(bytes);
}

}  // namespace nuvex::core::endpoint
