/*
 * Recognises addresses that belong to the known video sites. `is_video_site_url` first rejects
 * what does not parse, has no host, or looks like a manifest, a torrent or a plain file, and only
 * then compares the normalized host with the table.
 */
#include "nuvex-core/capture/video_sites.hpp"

#include <algorithm>
#include <string>

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-base/url/url.hpp"
#include "nuvex-core/capture/name_parts.hpp"
#include "nuvex-engine/records/download_kind.hpp"

namespace nuvex::core::capture {

namespace {

// A plain file rather than a page: a short extension that is not one of the page endings.
bool names_plain_file(std::string_view path) {
  auto extension = name_extension(path);
  if (!extension || extension->size() > 4) return false;
  const std::string lower = text::ascii_lower(*extension);
  return lower != "php" && lower != "html";
}

}  // namespace

std::string_view normalize_host(std::string_view host) {
  while (host.starts_with("www.")) host.remove_prefix(4);
  while (host.starts_with("m.")) host.remove_prefix(2);
  return host;
}

bool host_is_on_site(std::string_view host, std::string_view site) {
  if (host == site) return true;
  // The dot test keeps "notx.com" from passing as "x.com", and the size test ensures that there is
  // a character before the suffix to read.
  return host.size() > site.size() && host.ends_with(site) && host[host.size() - site.size() - 1] == '.';
}

bool is_video_site_url(std::string_view text) {
  auto address = url::Url::parse(text);
  if (!address || !address->host_record()) return false;
  const std::string hostname = address->hostname();
  if (hostname.empty()) return false;
  using engine::records::DownloadKind;
  const DownloadKind kind = DownloadKind::from_url(text);
  if (kind == DownloadKind::hls || kind == DownloadKind::dash || kind == DownloadKind::torrent) return false;
  if (names_plain_file(address->pathname())) return false;
  const std::string_view host = normalize_host(hostname);
  return std::any_of(kVideoSites.begin(), kVideoSites.end(),
                     [&](std::string_view site) { return host_is_on_site(host, site); });
}

}  // namespace nuvex::core::capture
