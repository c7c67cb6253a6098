#pragma once

#include "nuvex-core/settings/connection.hpp"
#include "nuvex-engine/records/download_request.hpp"

namespace nuvex::core::manager::jobs {

// The request's HTTP version preference for the setting `connection.httpVersion`: http1 gives
// HTTP/1.1 only, auto lets the client negotiate, http3 tries HTTP/3.
engine::records::HttpPreference http_preference(settings::HttpVersion version);

}  // namespace nuvex::core::manager::jobs
