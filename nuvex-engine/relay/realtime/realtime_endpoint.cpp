#include "nuvex-engine/relay/realtime/realtime_endpoint.hpp"

#include <arpa/inet.h>

#include <array>
#include <charconv>

namespace nuvex::engine::relay::realtime {
namespace {

bool is_ip_address(const std::string& name) {
  std::array<unsigned char, 16> out{};
  return inet_pton(AF_INET, name.c_str(), out.data()) == 1 || inet_pton(AF_INET6, name.c_str(), out.data()) == 1;
}

bool valid_label(std::string_view label) {
  if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
  for (const char c : label) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

RealtimeEndpoint realtime_endpoint(std::string_view base_url, std::string_view api_key) {
  constexpr std::string_view scheme = "https://";
  while (base_url.starts_with(scheme)) base_url.remove_prefix(scheme.size());
  while (base_url.ends_with('/')) base_url.remove_suffix(1);
  RealtimeEndpoint out;
  out.host = std::string(base_url);
  out.name = out.host;
  if (const auto colon = base_url.rfind(':'); colon != std::string_view::npos && colon + 1 < base_url.size()) {
    const std::string_view digits = base_url.substr(colon + 1);
    unsigned port = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    if (ec == std::errc() && end == digits.data() + digits.size() && port >= 1 && port <= 65535 &&
        digits.front() != '+') {
      out.name = std::string(base_url.substr(0, colon));
      out.port = static_cast<std::uint16_t>(port);
    }
  }
  out.target = "/realtime/v1/websocket?apikey=" + std::string(api_key) + "&vsn=1.0.0";
  out.url = "wss://" + out.host + out.target;
  return out;
}

bool valid_server_name(std::string_view name) {
  if (name.empty()) return false;
  if (is_ip_address(std::string(name))) return true;
  if (name.back() == '.') name.remove_suffix(1);
  if (name.empty() || name.size() > 253) return false;
  while (true) {
    const auto dot = name.find('.');
    if (!valid_label(name.substr(0, dot))) return false;
    if (dot == std::string_view::npos) return true;
    name.remove_prefix(dot + 1);
  }
}

}  // namespace nuvex::engine::relay::realtime
