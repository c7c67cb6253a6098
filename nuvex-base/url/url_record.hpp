#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-base/url/host.hpp"

namespace nuvex::url {

// A URL's parts as the parser builds them. An opaque path is one string; any other path is a list
// of segments.
struct UrlRecord {
  std::string scheme;
  std::string username;
  std::string password;
  std::optional<Host> host;
  std::optional<std::uint16_t> port;
  bool has_opaque_path = false;
  std::string opaque_path;
  std::vector<std::string> path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  bool is_special() const;
  bool includes_credentials() const { return !username.empty() || !password.empty(); }
  // A URL without a host, with the empty host or with the scheme "file" takes no user info or port.
  bool cannot_have_credentials_or_port() const;
};

bool is_special_scheme(std::string_view scheme);
// The default port of a special scheme; none for "file" and other schemes.
std::optional<std::uint16_t> default_port(std::string_view scheme);

std::string serialize_path(const UrlRecord& url);
std::string serialize(const UrlRecord& url, bool exclude_fragment = false);

}  // namespace nuvex::url
