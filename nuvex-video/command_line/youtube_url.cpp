/*
 * Decides from the parsed host alone, so a YouTube name in the path or query does not count.
 */
#include "nuvex-video/command_line/youtube_url.hpp"

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-base/url/url.hpp"
#include "nuvex-video/command_line/site_hosts.hpp"

namespace nuvex::video::command_line {

bool is_youtube_url(std::string_view address) {
  auto parsed = url::Url::parse(address);
  if (!parsed) return false;
  // Lower-cased because the constants are lower case and compared exactly.
  const std::string host = text::ascii_lower(parsed->hostname());
  if (host.empty()) return false;
  return host == kYoutubeShortHost || host.ends_with(kYoutubeDomain) || host.ends_with(kYoutubeEmbedDomain);
}

}  // namespace nuvex::video::command_line
