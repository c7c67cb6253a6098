#pragma once

#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "nuvex-video/releases/tool_clients.hpp"
#include "nuvex-video/tools/checksum_list.hpp"

// A release is found through the redirect of its repository's latest-release page; its files are
// addressed by repository, tag and file name. Repositories are "owner/name" and go into
// addresses unchanged.
namespace nuvex::video::releases {

// The tag a latest-release redirect names: the text after the first "/releases/tag/", cut at
// "?" or "#", without trailing "/" (absolute and relative values alike). None when there is no
// such text, and when it is not one path segment: a "/", "\" or tab in it, or "." or ".." (also
// spelled with %2e), which would climb out of the release in the addresses it goes into.
// Percent-escapes stay as they are ("a%2Fb").
std::optional<std::string> release_tag_from_location(std::string_view location);

// The tag of the repository's latest release, from the redirect of
// {release host}/{repo}/releases/latest (the `lookup` client; the body is not read). No usable
// Location: `VideoError::Other` "{address}: no redirect to a release tag (status 404 Not Found)";
// one that names no tag: "cannot parse release tag from {location}"; a failed request
// `VideoError::Http`.
std::expected<std::string, VideoError> latest_release_tag(const ToolClients& clients, std::string_view repo,
                                                          std::stop_token stop = {});

// {release host}/{repo}/releases/download/{tag}/{asset}, joined without escaping.
std::string release_download_url(std::string_view release_host, std::string_view repo, std::string_view tag,
                                 std::string_view asset);

// The checksum list of one release and where the release lives.
struct ReleaseChecksums {
  tools::ChecksumMap checksums;
  std::string release_host;
  std::string repo;
  std::string tag;
};

// A release file with the digest its release publishes for it.
struct ReleaseAsset {
  std::string url;
  std::string sha256;
  bool operator==(const ReleaseAsset&) const = default;
};

// The asset's address and listed digest; none without a name, with an empty list, or when the
// list has no entry of exactly that name (case included).
std::optional<ReleaseAsset> published_asset(const ReleaseChecksums& release, const std::optional<std::string>& asset);

}  // namespace nuvex::video::releases
