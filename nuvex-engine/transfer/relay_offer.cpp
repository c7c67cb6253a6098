/*
 * Decides whether a download may be offered to the relay and builds the JSON that describes it.
 * The refusal check comes first: the offer falls back to a size of 0 where none is known, a case
 * the check has already turned down. Both read the validators and addresses from the same HTTP
 * context.
 */
#include "nuvex-engine/transfer/relay_offer.hpp"

#include "nuvex-base/text/utf8.hpp"
#include "nuvex-base/url/url.hpp"
#include "nuvex-engine/core/source_kind.hpp"
#include "nuvex-engine/http/headers/header_values.hpp"

namespace nuvex::engine::transfer {

// The checks run in order and the first that applies gives the reason; no value means eligible. An
// empty window such as {5, 5} doesn't count as part of a video.
std::optional<std::string> relay_refusal(const records::DownloadRequest& request, const http::HttpContext& context,
                                         const std::optional<std::string>& last_modified, bool resumable) {
  if (request.window && request.window->first < request.window->second) return "part of a video";
  if (!resumable) return "the server doesn't support resuming";
  const auto validators = context.validators();
  if (!validators.total_size) return "unknown size";
  if (context.method() != records::HttpMethod::Get || context.body()) return "not a plain download request";
  if (context.credentials()) return "site login";
  // A file of exactly the minimum size is accepted.
  if (*validators.total_size < kRelayMinimumSize) return "too small";
  // The scheme is checked on the address after redirects when one is known, the same one the offer
  // hands out.
  const std::string address = context.sources().primary_final_url().value_or(context.sources().primary_url());
  auto url = url::Url::parse(address);
  if (!url || !core::is_encrypted_scheme(url->scheme())) return "not HTTPS";
  // One of the three is enough: a strong ETag, a Last-Modified value or a relay source in the
  // request.
  if (!http::strong_etag(validators.etag) && !last_modified && !request.relay_source) {
    return "the server gives no version tag";
  }
  return std::nullopt;
}

namespace {

json::Value text_or_null(const std::optional<std::string>& text) { return text ? json::Value(*text) : json::Value(); }

json::Value offer_headers(const http::HttpContext& context) {
  json::Object headers;
  for (const auto& entry : context.default_headers().entries()) {
    // Headers with other characters in their value are left out of the offer, not altered.
    if (http::is_visible_ascii(entry.value)) headers[entry.name] = entry.value;
  }
  // Set after the loop, so it replaces a default header of the same name.
  headers["User-Agent"] = context.client_settings().user_agent;
  return headers;
}

}  // namespace

json::Value relay_offer_json(const records::DownloadRequest& request, const http::HttpContext& context,
                             const OfferFacts& facts) {
  const auto validators = context.validators();
  json::Object offer;
  offer["downloadId"] = facts.download_id;
  offer["url"] = context.sources().primary_final_url().value_or(context.sources().primary_url());
  offer["fileName"] = facts.file_name;
  offer["totalSize"] = validators.total_size.value_or(0);
  // A weak ETag goes out as null, just like a missing one.
  offer["etag"] = text_or_null(http::strong_etag(validators.etag));
  offer["lastModified"] = text_or_null(facts.last_modified);
  offer["headers"] = offer_headers(context);
  offer["expiresAt"] = json::Value();
  offer["maxConcurrent"] = std::uint64_t{2};
  offer["maxRange"] = request.max_request_size ? json::Value(*request.max_request_size) : json::Value();
  offer["resolve"] = request.relay_source ? json::Value(json::Object{{"pageUrl", request.relay_source->page_url},
                                                                     {"formatId", request.relay_source->format_id}})
                                          : json::Value();
  return offer;
}

std::string offer_file_name(const std::optional<std::filesystem::path>& final_path) {
  if (!final_path || !final_path->has_filename()) return "download";
  // JSON text has to be valid Unicode, while a file name on disk may hold other bytes.
  return text::to_valid_utf8(final_path->filename().native());
}

}  // namespace nuvex::engine::transfer
