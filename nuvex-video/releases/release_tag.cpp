/*
 * Finds a repository's latest release and builds the addresses of its files. latest_release_tag
 * asks for the latest-release page and reads the tag out of the Location header through
 * release_tag_from_location. That tag, kept in a ReleaseChecksums, later lets published_asset pair
 * a listed digest with its download address.
 */
#include "nuvex-video/releases/release_tag.hpp"

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-engine/http/headers/header_values.hpp"
#include "nuvex-video/releases/status_text.hpp"

namespace nuvex::video::releases {
namespace {

constexpr std::string_view kTagMarker = "/releases/tag/";

// Whether the segment means "." or ".." to a URL parser (which reads %2e as a dot).
bool is_dot_segment(std::string_view segment) {
  std::string dots = text::ascii_lower(segment);
  // Lowering first means that %2E is found too: ".%2E" becomes "..".
  for (std::size_t at = dots.find("%2e"); at != std::string::npos; at = dots.find("%2e", at)) dots.replace(at, 3, ".");
  return dots == "." || dots == "..";
}

}  // namespace

std::optional<std::string> release_tag_from_location(std::string_view location) {
  const std::size_t marker = location.find(kTagMarker);
  if (marker == std::string_view::npos) return std::nullopt;
  std::string_view tag = location.substr(marker + kTagMarker.size());
  // The query goes before the trailing slashes, or they would be hidden behind it: "v1.2/?x=1"
  // becomes "v1.2/", then "v1.2". Without "?" or "#" the whole text is kept.
  tag = tag.substr(0, tag.find_first_of("?#"));
  while (tag.ends_with('/')) tag.remove_suffix(1);
  // Only slashes inside the tag are left to find here, as in "v1/v2".
  if (tag.empty() || tag.find_first_of("/\\\t") != std::string_view::npos || is_dot_segment(tag)) return std::nullopt;
  return std::string(tag);
}

std::expected<std::string, VideoError> latest_release_tag(const ToolClients& clients, std::string_view repo,
                                                          std::stop_token stop) {
  engine::http::HttpRequest request;
  request.url = clients.release_host + "/" + std::string(repo) + "/releases/latest";
  // Copied because the request is moved into send, and the error messages below still need the
  // address.
  const std::string address = request.url;
  auto response = clients.lookup.send(std::move(request), stop);
  if (!response) return std::unexpected(http_error(response.error(), address));
  const auto location = engine::http::header_value_text(response->headers(), "location");
  // The Location header alone decides; the status serves only for the message.
  if (!location) {
    return std::unexpected(VideoError(VideoError::Other{address + ": no redirect to a release tag (status " +
                                                        status_text(response->status()) + ")"}));
  }
  auto tag = release_tag_from_location(*location);
  if (!tag) return std::unexpected(VideoError(VideoError::Other{"cannot parse release tag from " + *location}));
  return std::move(*tag);
}

std::string release_download_url(std::string_view release_host, std::string_view repo, std::string_view tag,
                                 std::string_view asset) {
  std::string url(release_host);
  url += "/";
  url += repo;
  url += "/releases/download/";
  url += tag;
  url += "/";
  url += asset;
  return url;
}

std::optional<ReleaseAsset> published_asset(const ReleaseChecksums& release, const std::optional<std::string>& asset) {
  if (!asset || release.checksums.empty()) return std::nullopt;
  const auto found = release.checksums.find(*asset);
  if (found == release.checksums.end()) return std::nullopt;
  // The map was searched with the exact asset name, so address and digest belong to the same file.
  return ReleaseAsset{release_download_url(release.release_host, release.repo, release.tag, *asset), found->second};
}

}  // namespace nuvex::video::releases
