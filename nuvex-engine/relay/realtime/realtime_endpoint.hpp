#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace nuvex::engine::relay::realtime {

// Where the channel connects, from the account service's base URL.
struct RealtimeEndpoint {
  // The base URL without its leading "https://" and trailing "/": used in the URL as it is.
  std::string host;
  // The TCP and TLS name: the host without a trailing ":PORT" (a self-hosted service).
  std::string name;
  std::uint16_t port = 443;
  // "wss://" + host + "/realtime/v1/websocket?apikey=" + key + "&vsn=1.0.0", unescaped.
  std::string url;
  // The request target of the WebSocket handshake: the URL from its path on.
  std::string target;
};

RealtimeEndpoint realtime_endpoint(std::string_view base_url, std::string_view api_key);

// Whether `name` can be the TLS server name: an IP address or a DNS name of 1 to 63 character
// labels (letters, digits, '-' and '_', no '-' at a label's ends), 253 characters at most.
bool valid_server_name(std::string_view name);

}  // namespace nuvex::engine::relay::realtime
