#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The short codes ("hf:…") a failed hub request ends in: the whole error vocabulary between the
// back end and the model window, which shows a fixed sentence for each.
namespace nuvex::core::hub {

// A failed answer's classification, in this order.
enum class HubErrorKind : std::uint8_t { NotFound, NeedsToken, BadToken, Gated, RateLimited, Server };

// "hf:notFound", "hf:needsToken", "hf:badToken", "hf:gated", "hf:rateLimited", "hf:server".
std::string_view code(HubErrorKind kind);

// No answer at all: a transport failure, an over-size success body or the whole-call limit.
inline constexpr std::string_view kNetworkCode = "hf:network";

// The first matching rule: 401 without a token sent needs one; the code "GatedRepo" is gated;
// 401 is a refused token; 403 gated; 404 or the codes "RepoNotFound", "EntryNotFound",
// "RevisionNotFound" not found; 429 rate limited; anything else the server's fault. Codes
// compare as exact bytes.
HubErrorKind classify_hub_error(std::uint16_t status, std::optional<std::string_view> error_code, bool token_sent);

// The "x-error-code" value when every byte is visible ASCII (space to "~") or a tab; none
// otherwise.
std::optional<std::string_view> readable_error_code(std::string_view value);

}  // namespace nuvex::core::hub
