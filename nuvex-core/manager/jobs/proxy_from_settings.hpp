#pragma once

#include "nuvex-core/settings/proxy.hpp"
#include "nuvex-engine/records/proxy_config.hpp"

namespace nuvex::core::manager::jobs {

// The engine's proxy from the proxy section: none, the system's, or the given HTTP or SOCKS5
// proxy. A blank address (after trimming) means the system's proxy. An address holding "://" is
// taken as it stands; otherwise "http://" or "socks5h://" (host names resolved by the proxy) is put
// in front of it. User name and password are taken as typed, each none when empty.
engine::records::ProxyConfig proxy_from_settings(const settings::Proxy& proxy);

}  // namespace nuvex::core::manager::jobs
