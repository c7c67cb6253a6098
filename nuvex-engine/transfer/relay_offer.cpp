#include "nuvex-engine/transfer/relay_offer.hpp"

#include "nuvex-base/url/url.hpp"
#include "nuvex-engine/core/source_kind.hpp"
#include "nuvex-engine/http/headers/header_values.hpp"

namespace nuvex::engine::transfer {

std::optional<std::string> relay_refusal(const records::DownloadRequest& request, const http::HttpContext& context,
                                         const std::optional<std::string>& last_modified, bool resumable) {
  if (request.window && request.window->first < request.window->second) return "part of a video";
  if (!resumable) return "the server doesn't support resuming";
  const auto validators = context.validators();
  if (!validators.total_size) return "unknown size";
  if (context.method() != records::HttpMethod::Get || context.body()) return "not a plain download request";
  if (context.credentials()) return "site login";
  if (*validators.total_size < kRelayMinimumSize) return "too small";
  const std::string address = context.sources().primary_final_url().value_or(context.sources().primary_url());
  auto url = url::Url::parse(address);
  if (!url || !core::is_encrypted_scheme(url->scheme())) return "not HTTPS";
  if (!http::strong_etag(validators.etag) && !last_modified && !request.relay_source) {
    return "the server gives no version tag";
  }
  return std::nullopt;
}

}  // namespace nuvex::engine::transfer
