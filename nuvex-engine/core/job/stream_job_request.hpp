#pragma once

#include <cstdint>
#include <string>

namespace nuvex::engine::core {

// The request of an HLS or DASH stream job. The job start reads only the address (whose scheme
// must be "http" or "https") and the speed limit; the stream job adds what else it needs.
struct StreamJobRequest {
  std::string url;                // the URL parser's serialisation
  std::uint64_t speed_limit = 0;  // bytes per second, 0 = no limit
};

}  // namespace nuvex::engine::core
