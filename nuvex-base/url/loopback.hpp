#pragma once

#include "nuvex-base/url/host.hpp"

namespace nuvex::url {

// Whether the host names this computer only: 127.0.0.0/8, ::1 or "localhost".
bool is_loopback_host(const Host& host);

}  // namespace nuvex::url
