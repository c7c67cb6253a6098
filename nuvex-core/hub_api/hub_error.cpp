/*
 * Maps a failed answer to one kind, and each kind to its fixed text. The classification is a chain
 * of early returns, so the order of the tests decides when status and error code disagree.
 */
#include "nuvex-core/hub_api/hub_error.hpp"

#include <algorithm>

namespace nuvex::core::hub {

std::string_view code(HubErrorKind kind) {
  switch (kind) {
    case HubErrorKind::NotFound: return "hf:notFound";
    case HubErrorKind::NeedsToken: return "hf:needsToken";
    case HubErrorKind::BadToken: return "hf:badToken";
    case HubErrorKind::Gated: return "hf:gated";
    case HubErrorKind::RateLimited: return "hf:rateLimited";
    case HubErrorKind::Server: return "hf:server";
  }
  // Reached only for a value outside the enumerators.
  return "hf:server";
}

HubErrorKind classify_hub_error(std::uint16_t status, std::optional<std::string_view> error_code, bool token_sent) {
  const std::string_view c = error_code.value_or("");
  // Stands before the GatedRepo test: a 401 with that code asks for a token when none was sent,
  // and is Gated when one was.
  if (status == 401 && !token_sent) return HubErrorKind::NeedsToken;
  if (c == "GatedRepo") return HubErrorKind::Gated;
  if (status == 401) return HubErrorKind::BadToken;
  if (status == 403) return HubErrorKind::Gated;
  // The codes count under any status left here: a 500 with "RepoNotFound" is NotFound, but a 403
  // with it was already Gated.
  if (status == 404 || c == "RepoNotFound" || c == "EntryNotFound" || c == "RevisionNotFound") {
    return HubErrorKind::NotFound;
  }
  if (status == 429) return HubErrorKind::RateLimited;
  return HubErrorKind::Server;
}

std::optional<std::string_view> readable_error_code(std::string_view value) {
  const bool readable = std::all_of(value.begin(), value.end(), [](char ch) {
    // Makes bytes from 0x80 up compare as 128 or more whether char is signed or not. An empty
    // value passes as readable.
    const auto byte = static_cast<unsigned char>(ch);
    return byte == '\t' || (byte >= 0x20 && byte <= 0x7E);
  });
  if (!readable) return std::nullopt;
  return value;
}

}  // namespace nuvex::core::hub
