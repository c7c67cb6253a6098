#pragma once

#include <expected>
#include <string_view>
#include <vector>

#include "nuvex-engine/http/client/http_client.hpp"
#include "nuvex-video/errors/video_error.hpp"
#include "nuvex-video/sponsorblock/sponsor_query.hpp"
#include "nuvex-video/sponsorblock/sponsor_segments.hpp"

namespace nuvex::video::sponsorblock {

// One GET of the query's address at the service `base` with the video tools' client (its user
// agent, proxy, https with certificate checks and time-outs; nothing of its own), on the calling
// thread, to its end. 404: no segments; 2xx: the body as text by its charset, read by
// parse_sponsor_response; any other status `VideoError::HttpStatus`; a failure to send or read
// `VideoError::Http`.
std::expected<std::vector<SponsorSegment>, errors::VideoError> lookup_sponsor_segments(
    const engine::http::HttpClient& client, std::string_view base, const SponsorQuery& query);

}  // namespace nuvex::video::sponsorblock
