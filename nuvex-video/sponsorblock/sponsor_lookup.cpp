/*
 * Fetches the segments of one video in a single blocking request: builds the address, sends it,
 * collects the body, decodes it to text and hands it to the parser, with each failure returned as
 * a VideoError.
 */
#include "nuvex-video/sponsorblock/sponsor_lookup.hpp"

#include "nuvex-engine/http/headers/header_values.hpp"
#include "nuvex-video/releases/body_text.hpp"
#include "nuvex-video/releases/tool_clients.hpp"

namespace nuvex::video::sponsorblock {

using errors::VideoError;

std::expected<std::vector<SponsorSegment>, VideoError> lookup_sponsor_segments(const engine::http::HttpClient& client,
                                                                               std::string_view base,
                                                                               const SponsorQuery& query) {
  // Kept as a local because the errors below still name the address after the request has been
  // moved away.
  const std::string url = query_sponsor_segments(base, query.video_id, query.categories);
  engine::http::HttpRequest request;
  request.url = url;
  auto response = client.send(std::move(request));
  if (!response) return std::unexpected(releases::http_error(response.error(), url));
  const std::uint16_t status = response->status();
  // Must come before the range check, which would turn it into an error.
  if (status == 404) return std::vector<SponsorSegment>{};
  if (status < 200 || status > 299) return std::unexpected(VideoError(VideoError::HttpStatus{status, url}));
  std::string body;
  while (true) {
    auto piece = response->next_chunk();
    if (!piece) return std::unexpected(releases::http_error(piece.error(), url));
    // Two levels: a failed read has returned above, while an empty optional marks the end of the
    // body.
    if (!*piece) break;
    body += **piece;
  }
  const auto content_type = engine::http::header_value_text(response->headers(), "content-type");
  const std::string text =
      releases::decode_body_text(body, content_type ? std::optional<std::string_view>(*content_type) : std::nullopt);
  return parse_sponsor_response(text, query.video_id);
}

}  // namespace nuvex::video::sponsorblock
