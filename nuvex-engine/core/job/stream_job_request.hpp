#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "nuvex-engine/records/download_request.hpp"
#include "nuvex-engine/records/variant_selection.hpp"

namespace nuvex::engine::core {

// The format of a stream job's manifest.
enum class StreamFormat : std::uint8_t { Hls = 1, Dash = 2 };

// The request of an HLS or DASH stream job. The job start reads only the address (whose scheme
// must be "http" or "https") and the speed limit; the stream job reads the rest.
struct StreamJobRequest {
  std::string url;                // the URL parser's serialisation
  std::uint64_t speed_limit = 0;  // bytes per second, 0 = no limit
  std::vector<records::HeaderPair> headers;
  std::optional<std::string> cookies;
  std::optional<std::string> referer;
  std::optional<std::string> user_agent;
  std::optional<records::ProxyConfig> proxy;
  records::Destination destination;
  std::uint8_t connections = 0;
  std::optional<std::uint32_t> max_retries;
  // HLS or DASH when the item's kind says so; none lets the manifest tell.
  std::optional<StreamFormat> format;
  records::VariantSelection variant;  // which rendition: best unless told
  // Whether ffmpeg may remux the joined tracks into one MP4 (the job runners always allow it).
  bool remux = true;
};

}  // namespace nuvex::engine::core
