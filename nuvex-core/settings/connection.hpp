/*
 * Defines the section for reaching servers and its JSON form. The numeric fields take their key
 * and sheet range from rows in bounds.hpp, while the other keys are written here. A number outside
 * its range is still held as read, so code that uses one must apply the row's engine clamp first.
 */
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "nuvex-base/json/enumeration.hpp"
#include "nuvex-base/json/record.hpp"
#include "nuvex-core/settings/bounds.hpp"

namespace nuvex::core::settings {

// auto is a C++ keyword, hence the underscore; the stored word is plain "auto".
enum class HttpVersion { http1, auto_, http3 };
constexpr auto json_enum(std::type_identity<HttpVersion>) {
  return json::enumeration<HttpVersion>(
      "HttpVersion", {{HttpVersion::http1, "http1"}, {HttpVersion::auto_, "auto"}, {HttpVersion::http3, "http3"}});
}

// How the engine talks to servers.
struct Connection {
  std::string user_agent;  // blank: the engine's built-in browser user agent
  // The engine's clamp has a floor of 3: a stored 1, which the sheet allows, runs as 3.
  std::uint64_t connect_timeout_secs = 15;
  std::uint64_t read_timeout_secs = 30;
  HttpVersion http_version = HttpVersion::http1;
  // The clamp turns 0 into no value, and 70000 into 65535.
  std::uint32_t max_connections_per_host = 0;  // 0: no cap
  std::vector<std::string> torrent_trackers;
  friend bool operator==(const Connection&, const Connection&) = default;
};

constexpr auto json_record(std::type_identity<Connection>) {
  using bounds::bounded_field;
  using json::field;
  using C = Connection;
  return json::record<C>("Connection", field("userAgent", &C::user_agent),
                         bounded_field(bounds::kConnectTimeoutSecs, &C::connect_timeout_secs),
                         bounded_field(bounds::kReadTimeoutSecs, &C::read_timeout_secs),
                         field("httpVersion", &C::http_version),
                         bounded_field(bounds::kMaxConnectionsPerHost, &C::max_connections_per_host),
                         field("torrentTrackers", &C::torrent_trackers))
      .defaulted();
}

}  // namespace nuvex::core::settings
