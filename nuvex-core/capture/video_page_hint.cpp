/*
 * Decides whether a LinkedIn or Instagram address points at a list of posts, and if so returns a
 * fixed hint. The address is parsed and its host normalized, then each site applies its own path
 * test: LinkedIn checks the first non-empty segment against its listing sections, while Instagram
 * looks for a post segment anywhere in the path. The returned views refer to constants, so they
 * stay valid after the call.
 */
#include "nuvex-core/capture/video_page_hint.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "nuvex-base/url/url.hpp"
#include "nuvex-core/capture/video_sites.hpp"

namespace nuvex::core::capture {

namespace {

constexpr std::string_view kInstagramHost = kVideoSites[7];
constexpr std::string_view kLinkedInHost = kVideoSites[25];
// Ties the two indexes above to the table: moving either entry in `kVideoSites` stops the build
// instead of pointing these names at another site.
static_assert(kInstagramHost == "instagram.com" && kLinkedInHost == "linkedin.com");

// LinkedIn's sections that list posts, by the first segment of the path.
constexpr std::array<std::string_view, 12> kLinkedInListings = {
    "in", "feed", "jobs", "school", "groups", "search", "company", "showcase", "my-items", "mynetwork", "messaging",
    "notifications"};
// Instagram's segments that name one post.
constexpr std::array<std::string_view, 5> kInstagramPosts = {"p", "tv", "reel", "reels", "stories"};

template <std::size_t N>
bool is_one_of(std::string_view text, const std::array<std::string_view, N>& list) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

bool lists_linkedin_posts(std::string_view path) {
  // Tested before the section list, because "feed" is itself a listing section.
  if (path.starts_with("/feed/update/")) return false;
  const std::size_t start = path.find_first_not_of('/');
  if (start == std::string_view::npos) return true;
  path.remove_prefix(start);
  const std::string_view first = path.substr(0, path.find('/'));
  return first.empty() || is_one_of(first, kLinkedInListings);
}

bool lists_instagram_posts(std::string_view path) {
  std::size_t start = 0;
  while (true) {
    const std::size_t end = path.find('/', start);
    // For "/name/reel/x" the pieces are "", "name" and "reel", and the third ends the search.
    if (is_one_of(path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start), kInstagramPosts)) {
      return false;
    }
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

}  // namespace

std::optional<std::string_view> video_page_hint(std::string_view page_url) {
  auto address = url::Url::parse(page_url);
  if (!address || !address->host_record()) return std::nullopt;
  const std::string hostname = address->hostname();
  if (hostname.empty()) return std::nullopt;
  const std::string_view host = normalize_host(hostname);
  const std::string path = address->pathname();
  if (host_is_on_site(host, kLinkedInHost)) {
    return lists_linkedin_posts(path) ? std::optional(kLinkedInPageHint) : std::nullopt;
  }
  if (host_is_on_site(host, kInstagramHost) && lists_instagram_posts(path)) return kInstagramPageHint;
  return std::nullopt;
}

}  // namespace nuvex::core::capture
