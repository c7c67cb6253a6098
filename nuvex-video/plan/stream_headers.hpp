#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "nuvex-video/records/request_context.hpp"

// The HTTP headers of a stream the download engine fetches itself instead of the video tool.
namespace nuvex::video::plan {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// The headers of one direct stream request, in order: the format's own (by name); a Cookie, from
// the format's cookie text, else the context's cookies when the stream and the page are one
// site (equal registrable domains; an IP address or a public suffix only as the identical
// host); the context's Referer; the User-Agent (the context's, else the fallback); then the
// context's other headers. No name is added twice (ASCII case ignored), and a context header
// named Cookie is never added: the page's cookies go only to its own site.
HeaderList stream_request_headers(const std::map<std::string, std::string>& format_headers,
                                  const std::optional<std::string>& format_cookies, std::string_view stream_url,
                                  std::string_view page_url, const records::RequestContext& context,
                                  const std::optional<std::string>& fallback_user_agent);

}  // namespace nuvex::video::plan
