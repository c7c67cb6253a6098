/*
 * Downloads a manifest under a size limit and returns its text together with the address that
 * answered, passing each failure on as an EngineError.
 */
#include "nuvex-engine/media/fetch_manifest.hpp"

#include "nuvex-base/text/utf8.hpp"
#include "nuvex-engine/http/small_fetch.hpp"

namespace nuvex::engine::media {

std::expected<FetchedManifest, records::EngineError> fetch_manifest(const http::HttpClient& client,
                                                                    const http::HeaderMap& headers,
                                                                    const url::Url& url, std::stop_token stop) {
  auto response =
      http::fetch_small_response(client, headers, url.href(), max_manifest_bytes, "manifest too large", stop);
  if (!response) return std::unexpected(response.error());
  // The status is checked before the body is used, so an error page is not returned as a manifest.
  if (auto failure = http::status_failure(response->status)) return std::unexpected(std::move(*failure));
  auto final_url = url::Url::parse(response->final_url);
  if (!final_url) {
    return std::unexpected(records::EngineError::network("the final address " + response->final_url + " is not a URL"));
  }
  // Invalid bytes are replaced, not refused, so one stray byte does not lose the manifest.
  return FetchedManifest{text::to_valid_utf8(response->body), std::move(*final_url)};
}

}  // namespace nuvex::engine::media
