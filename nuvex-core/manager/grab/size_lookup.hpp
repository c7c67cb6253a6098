#pragma once

#include <optional>
#include <string>
#include <vector>

#include "nuvex-base/url/url.hpp"
#include "nuvex-core/grabber/found_file.hpp"
#include "nuvex-engine/http/client/http_client.hpp"

// The second phase of a grabber run: one HEAD a found file for its size and type.
namespace nuvex::core::manager::grab {

// Up to this many lookups of one run are in flight; each may take this long.
inline constexpr std::size_t kSizeLookups = 8;
inline constexpr std::chrono::seconds kSizeLookupLimit{15};

// One HEAD with Referer (and the project's Cookie value when the file is on the start URL's
// site): `size` from a Content-Length of digits (one leading "+" allowed, within 64 bits) else
// null, `mime` the Content-Type as received when it is visible ASCII and tabs else null. Any
// status counts; a request that cannot be built or sent leaves the file as it was.
grabber::FoundFile fetch_size(grabber::FoundFile file, const engine::http::HttpClient& client,
                              const std::string& cookies, const std::optional<url::Url>& start);

// Every file looked up, at most kSizeLookups at a time, in the order the lookups ended. Without
// a client (one that cannot be built) the files come back unchanged.
std::vector<grabber::FoundFile> fetch_sizes(std::vector<grabber::FoundFile> files, const std::string& start_url,
                                            const std::string& user_agent, const std::string& cookies,
                                            const std::vector<std::string>& hosts);

}  // namespace nuvex::core::manager::grab
