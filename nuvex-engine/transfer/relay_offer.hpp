#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "nuvex-base/json/value.hpp"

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

// What the offer tells the phone beyond the context: the download's id, the Last-Modified text
// the job keeps and the file's name.
struct OfferFacts {
  std::string download_id;
  std::optional<std::string> last_modified;
  std::string file_name;
};

// The offer of an eligible download, as the phone reads it: "downloadId", "url" (the current
// address), "fileName", "totalSize", "etag" (a strong tag, else null), "lastModified", "headers"
// (the default headers whose values are visible ASCII, the last of a name winning, then
// "User-Agent"), "expiresAt" (null), "maxConcurrent" (2), "maxRange" and "resolve".
json::Value relay_offer_json(const records::DownloadRequest& request, const http::HttpContext& context,
                             const OfferFacts& facts);

// The final path's file name, "download" without one.
std::string offer_file_name(const std::optional<std::filesystem::path>& final_path);

// The refusal of an eligible download when the transfer has no relay seat: no offer is
// registered.
inline constexpr const char* kRelayUnavailable = "the phone relay is not available";

}  // namespace nuvex::engine::transfer
