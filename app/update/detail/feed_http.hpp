#pragma once

#include <expected>
#include <string>

#include "app/update/update_feed.hpp"

namespace nuvex::app::update::detail {

// One GET over HTTPS by a libcurl handle of its own (user agent "VANDU/<version>", a 30 s
// connect time-out, aborted below 1 KiB/s for 60 s), following at most ten redirects, each of
// which must stay HTTPS.
std::expected<std::string, std::string> fetch_https(const url::Url& address, const FeedReadOptions& options);

}  // namespace nuvex::app::update::detail
