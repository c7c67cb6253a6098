/*
 * Extracts a video id from a YouTube address by choosing a rule from its normalized host. The
 * short-link host reads the id from the path alone; the other two try the query first and fall
 * back to the path. The path helpers work on views into a local string, and `non_empty` copies the
 * piece it is given, so the result does not depend on that local.
 */
#include "nuvex-core/capture/video_id.hpp"

#include <array>

#include "nuvex-base/url/form_urlencoded.hpp"
#include "nuvex-base/url/url.hpp"
#include "nuvex-core/capture/video_sites.hpp"

namespace nuvex::core::capture {

namespace {

// The path segment that starts right after `from`, up to the next "/" or the end.
std::string_view segment_at(std::string_view path, std::size_t from) {
  std::string_view rest = path.substr(from);
  return rest.substr(0, rest.find('/'));
}

std::optional<std::string> non_empty(std::string_view id) {
  if (id.empty()) return std::nullopt;
  return std::string(id);
}

std::optional<std::string> id_from_path(std::string_view path) {
  if (!path.starts_with('/')) return std::nullopt;
  constexpr std::array<std::string_view, 3> kHolders = {"live", "embed", "shorts"};
  const std::string_view first = segment_at(path, 1);
  bool held = false;
  for (std::string_view holder : kHolders) held = held || first == holder;
  // For "/embed/abc", `first` is "embed" and `after` is 6, the index of the second slash, so the
  // id starts at 7.
  const std::size_t after = 1 + first.size();
  if (!held || after >= path.size()) return std::nullopt;  // the segment must be followed by "/"
  return non_empty(segment_at(path, after + 1));
}

}  // namespace

std::optional<std::string> video_id_from_url(std::string_view address) {
  auto url = url::Url::parse(address);
  if (!url || !url->host_record()) return std::nullopt;
  const std::string hostname = url->hostname();
  // `host` may only view into `hostname`, which therefore has to stay a named local.
  const std::string_view host = normalize_host(hostname);
  const std::string path = url->pathname();
  if (host == kYoutubeShortHost) {
    if (!path.starts_with('/')) return std::nullopt;
    return non_empty(segment_at(path, 1));
  }
  if (host != kYoutubeHost && host != kYoutubeMusicHost) return std::nullopt;
  if (url->query()) {
    for (const auto& [name, value] : url::parse_form_urlencoded(*url->query())) {
      if (name == "v") return non_empty(value);
    }
  }
  return id_from_path(path);
}

}  // namespace nuvex::core::capture
