/*
 * Downloads a small text file into memory under a size limit and returns it as UTF-8.
 */
#include "nuvex-video/releases/fetch_text.hpp"

#include "nuvex-engine/http/headers/header_values.hpp"
#include "nuvex-video/releases/body_text.hpp"

namespace nuvex::video::releases {

std::expected<std::string, VideoError> fetch_text(const ToolClients& clients, std::string_view url,
                                                  std::stop_token stop) {
  engine::http::HttpRequest request;
  request.url = std::string(url);
  auto response = clients.download.send(std::move(request), stop);
  if (!response) return std::unexpected(http_error(response.error(), url));
  const std::uint16_t status = response->status();
  if (status < 200 || status > 299) return std::unexpected(VideoError(VideoError::HttpStatus{status, std::string(url)}));

  const auto too_large = [&] {
    return std::unexpected(VideoError(VideoError::Other{"the checksum file " + std::string(url) + " is larger than 1 MiB"}));
  };
  // An announced length above the limit is refused before any of the body is read.
  if (const auto announced = response->content_length(); announced && *announced > kMaxChecksumFileBytes) {
    return too_large();
  }
  std::string body;
  // Each read gives an error, an empty optional at the end of the body, or a piece.
  while (true) {
    auto piece = response->next_chunk(stop);
    if (!piece) return std::unexpected(http_error(piece.error(), url));
    if (!*piece) break;
    // Still needed when no length was announced. Testing before appending keeps `body` within the
    // limit; exactly 1048576 bytes pass.
    if (body.size() + (*piece)->size() > kMaxChecksumFileBytes) return too_large();
    body += **piece;
  }
  const auto content_type = engine::http::header_value_text(response->headers(), "content-type");
  // Decoded as a whole, because a multi-byte character may be split between two pieces.
  return decode_body_text(body, content_type ? std::optional<std::string_view>(*content_type) : std::nullopt);
}

}  // namespace nuvex::video::releases
