#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "nuvex-engine/http/client/http_context.hpp"
#include "nuvex-engine/records/download_request.hpp"

// Whether a download may be handed in part to the paired phone. The refusal texts are the
// whole vocabulary the user sees.
namespace nuvex::engine::transfer {

// The smallest file worth relaying: 4 MiB.
inline constexpr std::uint64_t kRelayMinimumSize = 4'194'304;

// The first failing check's text, or none when the download may be offered: a window ("part of
// a video"), no range support, unknown size, not a plain GET, a site login, below 4 MiB, a
// current address that is not https, and no version tag (no strong ETag, no Last-Modified, no
// relay source).
std::optional<std::string> relay_refusal(const records::DownloadRequest& request, const http::HttpContext& context,
                                         const std::optional<std::string>& last_modified, bool resumable);

// The phone relay as the HTTP transfer reaches it. None in this build: every eligible download
// is reported as such, and no offer is registered.
inline constexpr const char* kRelayUnavailable = "the phone relay is not available";

}  // namespace nuvex::engine::transfer
